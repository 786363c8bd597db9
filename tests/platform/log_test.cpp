/*
 * Logs messages at every level and compares the exact lines that come out: "ballpit: ", the
 * level's name and the text, ended by one line break. The fixture's tests read the lines a
 * LogCapture gathers, while the last test empties the sink and reads the process's own output
 * streams. The threshold is state shared through the platform, and the tests that raise or lower
 * it do not put it back themselves.
 */
#include "ballpit/platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"

namespace {

using platform::LogLevel;

class LogTest : public ::testing::Test {
 protected:
  testsupport::LogCapture log;
  // Bound to a member of `log`, so it has to stay declared after it: members are initialised in
  // declaration order.
  std::vector<testsupport::LogLine>& lines = log.lines;
};

TEST_F(LogTest, DefaultThresholdIsWarning) {
  EXPECT_EQ(platform::getLogLevel(), LogLevel::Warning);
  platform::log(LogLevel::Verbose, "v");
  platform::log(LogLevel::Notice, "- Box2D Created -\n");
  EXPECT_TRUE(lines.empty());
  platform::log(LogLevel::Warning, "w");
  platform::log(LogLevel::Error, "- body is not defined -");
  platform::log(LogLevel::FatalError, "f");
  // Three lines, so a message exactly at the threshold passes.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].line, "ballpit: ERROR: - body is not defined -\n");
}

TEST_F(LogTest, FormatsEveryLevelByName) {
  platform::setLogLevel(LogLevel::Verbose);
  const std::pair<LogLevel, const char*> cases[] = {
      {LogLevel::Verbose, "ballpit: VERBOSE: m\n"},
      {LogLevel::Notice, "ballpit: NOTICE: m\n"},
      {LogLevel::Warning, "ballpit: WARNING: m\n"},
      {LogLevel::Error, "ballpit: ERROR: m\n"},
      {LogLevel::FatalError, "ballpit: FATAL_ERROR: m\n"},
  };
  for (const auto& [level, expected] : cases) {
    lines.clear();
    platform::log(level, "m");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, level);
    EXPECT_EQ(lines[0].line, expected);
  }
}

TEST_F(LogTest, MessageWithItsOwnLineBreakGetsNoSecond) {
  platform::setLogLevel(LogLevel::Notice);
  platform::log(LogLevel::Notice, "- Box2D Created -\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "ballpit: NOTICE: - Box2D Created -\n");
}

TEST_F(LogTest, SilentThresholdPrintsNothing) {
  platform::setLogLevel(LogLevel::Silent);
  platform::log(LogLevel::FatalError, "f");
  // Being level with the threshold lets a Warning through, but not a message that is itself
  // Silent.
  platform::log(LogLevel::Silent, "s");
  EXPECT_TRUE(lines.empty());
}

TEST(LogStreams, ErrorsGoToStandardErrorOthersToStandardOutput) {
  // With the sink empty, lines reach the standard streams, where the captures below can read them.
  platform::setLogSink({});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  platform::log(LogLevel::Warning, "to out");
  platform::log(LogLevel::Error, "to err");
  platform::log(LogLevel::FatalError, "also err");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "ballpit: WARNING: to out\n");
  EXPECT_EQ(err, "ballpit: ERROR: to err\nballpit: FATAL_ERROR: also err\n");
}

}  // namespace
