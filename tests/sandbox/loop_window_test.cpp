// The loop's own calls in a real window: the title the window system shows, Escape kept by
// the application, and the frame time and rate under the paced loop.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "x_session.h"

namespace {

using namespace testsupport;

// The window's _NET_WM_NAME, the UTF-8 title that window managers show.
std::optional<std::string> netWmName(Display* display, Window window) {
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &items,
                         &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::string title(reinterpret_cast<const char*>(data), items);
  XFree(data);
  return title;
}

struct Frame {
  long number = 0;
  double timeS = 0;
  double rate = 0;
};

class LoopWindow : public testing::Test {
 protected:
  void start(std::vector<std::string> arguments) {
    ASSERT_TRUE(x.ready()) << x.error();
    arguments.insert(arguments.begin(), BALLPIT_LOOP_PROBE_EXECUTABLE);
    probe = std::make_unique<Process>(arguments, x.environment());
    ASSERT_TRUE(probe->started());
    const auto found = waitForWindow(x.display(), "ballpit", probe->pid());
    ASSERT_TRUE(found.has_value()) << probe->standardError();
    window = *found;
    ASSERT_TRUE(probe->waitForOutput("frame 3 ", DEFAULT_TIMEOUT)) << probe->standardOutput();
  }

  // Every frame the probe wrote down so far.
  std::vector<Frame> frames() const {
    std::vector<Frame> all;
    std::istringstream out(probe->standardOutput());
    for (std::string line; std::getline(out, line);) {
      Frame f;
      if (std::sscanf(line.c_str(), "frame %ld time %lf rate %lf", &f.number, &f.timeS,
                      &f.rate) == 3) {
        all.push_back(f);
      }
    }
    return all;
  }

  XServer x;
  std::unique_ptr<Process> probe;
  Window window = 0;
};

TEST_F(LoopWindow, TheTitleShowsInTheWindowSystemsName) {
  const std::string title = "Pendulum \u2014 2 joints";
  start({"--title", title});
  EXPECT_EQ(netWmName(x.display(), window), title);
  sendDeleteWindow(x.display(), window);
  EXPECT_EQ(probe->waitForExit(DEFAULT_TIMEOUT), "exit status 0");
}

TEST_F(LoopWindow, WithEscapeKeptEscapeReachesTheAppAndOnlyACloseEndsIt) {
  start({"--keep-escape"});
  focus(x.display(), window);
  ASSERT_EQ(x.xdotool({"key", "Escape"}), "exit status 0");
  ASSERT_TRUE(probe->waitForOutput("keyReleased 27\n", DEFAULT_TIMEOUT)) << probe->standardOutput();
  EXPECT_NE(probe->standardOutput().find("keyPressed 27\n"), std::string::npos);
  // Still running: more frames come.
  const long seen = frames().back().number;
  ASSERT_TRUE(probe->waitForOutput("frame " + std::to_string(seen + 30) + " ", DEFAULT_TIMEOUT));
  sendDeleteWindow(x.display(), window);
  EXPECT_EQ(probe->waitForExit(DEFAULT_TIMEOUT), "exit status 0");
}

// Xvfb's swap never waits, so the loop paces itself at 60 Hz. A loaded machine delays single
// frames, so the medians are what must hold.
TEST_F(LoopWindow, TheFrameTimeIsASixtiethOfASecondAndTheRateSixty) {
  start({});
  ASSERT_TRUE(probe->waitForOutput("frame 150 ", DEFAULT_TIMEOUT)) << probe->standardOutput();
  std::vector<Frame> all = frames();
  ASSERT_GE(all.size(), 150u);
  std::vector<double> times;
  std::vector<double> rates;
  for (const Frame& f : all) {
    if (f.number > 10) times.push_back(f.timeS);
    if (f.number > 70) rates.push_back(f.rate);
  }
  const auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
  };
  EXPECT_NEAR(median(times), 1.0 / 60, 0.2 / 60);
  EXPECT_NEAR(median(rates), 60, 12);
  EXPECT_EQ(all.front().timeS, 0) << "the first frame has no frame before it";
  sendDeleteWindow(x.display(), window);
  EXPECT_EQ(probe->waitForExit(DEFAULT_TIMEOUT), "exit status 0");
}

}  // namespace
