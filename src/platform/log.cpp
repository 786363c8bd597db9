// Levelled logging to the standard streams, or to a sink that tests install.
#include "ballpit/platform/log.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

LogLevel threshold = LogLevel::Warning;
LogSink sink;

void writeToStandardStreams(LogLevel level, const std::string& line) {
  std::FILE* stream = level >= LogLevel::Error ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Verbose: return "VERBOSE";
    case LogLevel::Notice: return "NOTICE";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
    case LogLevel::FatalError: return "FATAL_ERROR";
    case LogLevel::Silent: return "SILENT";
  }
  return "";
}

void log(LogLevel level, std::string_view message) {
  // Silent is a threshold, not a level a message can carry.
  if (level == LogLevel::Silent || level < threshold) return;

  std::string line = "ballpit: ";
  line += logLevelName(level);
  line += ": ";
  line += message;
  if (!line.ends_with('\n')) line += '\n';

  if (sink) {
    sink(level, line);
  } else {
    writeToStandardStreams(level, line);
  }
}

void setLogLevel(LogLevel newThreshold) { threshold = newThreshold; }

LogLevel getLogLevel() { return threshold; }

void setLogSink(LogSink newSink) { sink = std::move(newSink); }

}  // namespace platform
