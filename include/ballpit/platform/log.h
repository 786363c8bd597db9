// Levelled logging: one line per message, filtered by a global threshold.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// In rising order of severity; Silent as a threshold prints nothing.
enum class LogLevel { Verbose, Notice, Warning, Error, FatalError, Silent };

/// The level's printed name: "VERBOSE", "NOTICE", "WARNING", "ERROR", "FATAL_ERROR" ("SILENT").
std::string_view logLevelName(LogLevel level);

/// Writes "ballpit: LEVEL: message" and a line break (unless the message ends in one) when
/// `level` is at or above the threshold. Error and FatalError go to standard error, the rest
/// to standard output.
void log(LogLevel level, std::string_view message);

/// The threshold starts at Warning.
void setLogLevel(LogLevel threshold);
LogLevel getLogLevel();

/// Receives each line that passes the threshold, already formatted and ending in '\n'.
using LogSink = std::function<void(LogLevel level, const std::string& line)>;

/// Replaces where lines go (tests capture them); an empty sink restores the standard streams.
void setLogSink(LogSink sink);

}  // namespace platform
