// The run loop in a real window: what a probe application hears of real X input, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "param_names.h"
#include "process.h"
#include "window_system_acts.h"
#include "x_session.h"

namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;

class ProbeWindow : public testing::Test {
 protected:
  // Starts the probe with the keyboard layout `layout`; the probe then waits in its set-up.
  void start(const std::string& layout = "us") {
    ASSERT_TRUE(x.ready()) << x.error();
    ASSERT_EQ(runToEnd({"/usr/bin/setxkbmap", "-layout", layout}, x.environment()),
              "exit status 0");
    probe = std::make_unique<Process>(std::vector<std::string>{BALLPIT_PROBE_EXECUTABLE},
                                      x.environment(), SpawnOptions{.pipeInput = true});
    ASSERT_TRUE(probe->started());
    ASSERT_TRUE(probe->waitForOutput("setup 640x480\n", DEFAULT_TIMEOUT))
        << probe->standardOutput() << probe->standardError();
    const auto found = waitForWindow(x.display(), "ballpit", probe->pid());
    ASSERT_TRUE(found.has_value());
    window = *found;
    focus(x.display(), window);
  }

  // Lets the set-up return, then waits until the loop has drawn and polled a few times.
  void runFirstFrames() {
    ASSERT_TRUE(probe->writeInput("go\n"));
    ASSERT_TRUE(probe->waitForOutput("frame 3\n", DEFAULT_TIMEOUT)) << probe->standardOutput();
  }

  void xdotool(const std::vector<std::string>& args) {
    ASSERT_EQ(x.xdotool(args), "exit status 0");
  }

  // The times between frames that the probe reported on its way out; none if it did not.
  struct FrameIntervals {
    double shortestMs = 0;
    double meanMs = 0;
  };
  std::optional<FrameIntervals> reportedIntervals() {
    std::istringstream out(probe->standardOutput());
    for (std::string line; std::getline(out, line);) {
      FrameIntervals intervals;
      if (std::sscanf(line.c_str(), "frame intervals: shortest %lf ms, mean %lf ms",
                      &intervals.shortestMs, &intervals.meanMs) == 2) {
        return intervals;
      }
    }
    return std::nullopt;
  }

  // Everything the probe said after its set-up line, but its frames.
  Lines callbacks() {
    std::istringstream out(probe->standardOutput());
    Lines lines;
    for (std::string line; std::getline(out, line);) {
      if (!line.starts_with("frame ") && !line.starts_with("setup ")) lines.push_back(line);
    }
    return lines;
  }

  void expectEndedWith(const Lines& expected) {
    EXPECT_EQ(probe->waitForExit(DEFAULT_TIMEOUT), "exit status 0");
    EXPECT_EQ(callbacks(), expected);
    EXPECT_EQ(probe->standardError(), "");
  }

  XServer x;
  std::unique_ptr<Process> probe;
  Window window = 0;
};

TEST_F(ProbeWindow, MouseEventsFromBeforeTheFirstFrameAreDroppedButKeysAreNot) {
  start();
  // Queued while the probe is still in its set-up.
  xdotool({"mousemove", "100", "100", "click", "1", "key", "a"});
  runFirstFrames();
  xdotool({"mousemove", "300", "200", "click", "3", "key", "Escape"});
  expectEndedWith({"keyPressed 97", "keyReleased 97", "mouseMoved 300 200",
                   "mousePressed 300 200 2", "mouseReleased 300 200 2", "mouseReleased",
                   "keyPressed 27", "exit", "destroyed"});
}

TEST_F(ProbeWindow, MouseButtonsAndDragsArriveInWindowPixels) {
  start();
  runFirstFrames();
  xdotool({"mousemove", "50", "60", "click", "1", "click", "2", "click", "3", "mousedown", "1",
           "mousemove", "70", "80", "mouseup", "1", "mousemove", "90", "95"});
  // Nothing reaches the application once Escape is pressed, not even its release.
  xdotool({"key", "Escape", "a"});
  expectEndedWith({"mouseMoved 50 60",
                   "mousePressed 50 60 0", "mouseReleased 50 60 0", "mouseReleased",
                   "mousePressed 50 60 1", "mouseReleased 50 60 1", "mouseReleased",
                   "mousePressed 50 60 2", "mouseReleased 50 60 2", "mouseReleased",
                   "mousePressed 50 60 0", "mouseDragged 70 80 0",
                   "mouseReleased 70 80 0", "mouseReleased",
                   "mouseMoved 90 95",
                   "keyPressed 27", "exit", "destroyed"});
}

TEST_F(ProbeWindow, ResizesAreReportedAndACloseRequestEndsAfterExit) {
  start();
  runFirstFrames();
  resize(x.display(), window, 700, 500);
  ASSERT_TRUE(probe->waitForOutput("windowResized 700 500 view 700 500\n", DEFAULT_TIMEOUT));
  sendDeleteWindow(x.display(), window);
  expectEndedWith({"windowResized 700 500 view 700 500", "exit", "destroyed"});
}

// Xvfb's buffer swap returns at once and its refresh rate reads 0, so the loop paces itself
// at 60 Hz, also while the window is unmapped, where nothing at all would wait; an unpaced
// loop draws many hundreds of frames a second. The pacer keeps a 60 Hz cadence and starts a
// frame at once when the last one ran long, so a loaded machine makes frames later but never
// more frequent on average, and a frame that comes late is followed by one sooner than a
// period: the checks hold however busy the machine is.
class ProbePacing : public ProbeWindow, public testing::WithParamInterface<bool> {};

TEST_P(ProbePacing, FramesComeAtAbout60PerSecondWhereTheSwapDoesNotWait) {
  const bool unmapped = GetParam();
  start();
  runFirstFrames();
  if (unmapped) unmap(x.display(), window);
  // Two seconds' worth of frames after the third, however long they take.
  ASSERT_TRUE(probe->waitForOutput("frame 123\n", DEFAULT_TIMEOUT)) << probe->standardOutput();
  sendDeleteWindow(x.display(), window);
  expectEndedWith({"exit", "destroyed"});
  const auto intervals = reportedIntervals();
  ASSERT_TRUE(intervals.has_value()) << probe->standardOutput();
  // No more than 70 frames a second on average: paced, not free-running.
  EXPECT_GE(intervals->meanMs, 1000.0 / 70);
  // Yet not held back for longer than a period, as a pacer at half the rate would.
  EXPECT_LE(intervals->shortestMs, 1.25 * 1000.0 / 60);
}

INSTANTIATE_TEST_SUITE_P(Windows, ProbePacing, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Unmapped" : "Visible");
                         });

struct Typing {
  const char* name;
  const char* layout;
  std::vector<std::string> keys;  // xdotool key names
  Lines expected;
};

std::ostream& operator<<(std::ostream& out, const Typing& typing) { return out << typing.name; }

class ProbeTyping : public ProbeWindow, public testing::WithParamInterface<Typing> {};

TEST_P(ProbeTyping, KeysArriveAsTheirCodes) {
  start(GetParam().layout);
  runFirstFrames();
  std::vector<std::string> args{"key"};
  args.insert(args.end(), GetParam().keys.begin(), GetParam().keys.end());
  args.push_back("Escape");
  xdotool(args);
  Lines expected = GetParam().expected;
  expected.insert(expected.end(), {"keyPressed 27", "exit", "destroyed"});
  expectEndedWith(expected);
}

Lines pressAndRelease(std::initializer_list<int> codes) {
  Lines lines;
  for (const int code : codes) {
    lines.push_back("keyPressed " + std::to_string(code));
    lines.push_back("keyReleased " + std::to_string(code));
  }
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProbeTyping,
    testing::Values(
        Typing{"US",
               "us",
               {"a", "shift+a", "BackSpace", "Delete", "Return", "Tab", "F1", "Left", "Up",
                "Right", "Down", "KP_Add", "1"},
               pressAndRelease({97, 65, 127, 367, 13, 9, 257, 356, 357, 358, 359, '+', '1'})},
        // The layout's characters: z and y swap places, and o-umlaut is Latin-1 0xF6.
        Typing{"German",
               "de",
               {"z", "y", "odiaeresis", "shift+odiaeresis"},
               pressAndRelease({'z', 'y', 0xF6, 0xD6})}),
    testsupport::ByName());

}  // namespace
