// Captures what the platform logger prints, for tests that check exactly what was printed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ballpit/platform/log.h"

namespace testsupport {

/// One captured log line, with its level.
struct LogLine {
  platform::LogLevel level;
  std::string line;
  friend bool operator==(const LogLine&, const LogLine&) = default;
  /// GoogleTest shows the line rather than its bytes.
  friend void PrintTo(const LogLine& l, std::ostream* out) { *out << l.line; }
};

/// Takes every line the logger prints while alive, at `threshold` (the logger's own by
/// default, so that what it holds is what a user would see). The sink and the threshold are
/// put back on destruction.
class LogCapture {
 public:
  explicit LogCapture(platform::LogLevel threshold = platform::getLogLevel())
      : previous_(platform::getLogLevel()) {
    platform::setLogLevel(threshold);
    platform::setLogSink([this](platform::LogLevel level, const std::string& line) {
      lines.push_back({level, line});
    });
  }
  ~LogCapture() {
    platform::setLogSink({});
    platform::setLogLevel(previous_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Everything printed, as one text.
  std::string printed() const {
    std::string text;
    for (const LogLine& l : lines) text += l.line;
    return text;
  }

  std::vector<LogLine> lines;

 private:
  platform::LogLevel previous_;
};

inline LogLine errorLine(const std::string& message) {
  return {platform::LogLevel::Error, "ballpit: ERROR: " + message + "\n"};
}
inline LogLine noticeLine(const std::string& message) {
  return {platform::LogLevel::Notice, "ballpit: NOTICE: " + message + "\n"};
}

}  // namespace testsupport
