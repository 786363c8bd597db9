// Floods of real clicks on the real program in a real window, far more than it takes circles:
// the window fills, the program keeps drawing and stays quiet, and Escape or the window
// system's close still ends it with status 0 while the flood goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "circle_colours.h"
#include "param_names.h"
#include "process.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using namespace testsupport;

// The share of the window that circles cover, awake or resting.
double circleCover(const Image& image) {
  const auto covered = std::ranges::count_if(image.pixels, isCircleColour);
  return static_cast<double>(covered) / static_cast<double>(image.pixels.size());
}

TEST(Flood, FillsTheWindowAndTheProgramKeepsDrawingQuietlyWhenLeftAlone) {
  SandboxSession session(BALLPIT_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  const XServer& x = session.x();
  ASSERT_EQ(runToEnd(xdotoolClicksSpread(session.window(), 400), x.environment(), 60s),
            "exit status 0");

  // Far more than the window holds at rest: the pile covers most of it.
  const auto filled = waitForImage(x.display(), session.window(), [](const Image& shot) {
    return circleCover(shot) > 0.6;
  }, 30s);
  ASSERT_TRUE(filled.has_value()) << "the circles never covered the window; the program: "
                                  << session.programState();
  // Left alone for a while, it still draws and still hears the keys: gravity to the ceiling
  // moves the pile.
  std::this_thread::sleep_for(2s);
  const auto before = capture(x.display(), session.window());
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(x.xdotool({"key", "Up"}), "exit status 0");
  const auto moved = waitForImage(x.display(), session.window(), [&](const Image& shot) {
    return shot.pixels != before->pixels;
  }, 30s);
  EXPECT_TRUE(moved.has_value()) << "no new frame; the program: " << session.programState();

  ASSERT_EQ(x.xdotool({"key", "Escape"}), "exit status 0");
  session.expectEndedSilently();
}

class FloodEnding : public testing::TestWithParam<const char*> {};

TEST_P(FloodEnding, EndsWithStatusZeroWhileTheFloodGoesOn) {
  SandboxSession session(BALLPIT_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  const XServer& x = session.x();
  // About three seconds of clicks at one point, the arrangement that costs the step most;
  // the ending comes a second into them.
  Process flood(xdotoolClicksAt(session.window(), 512, 300, 2000), x.environment());
  ASSERT_TRUE(flood.started());
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(flood.running()) << "the flood ended early: " << flood.waitForExit(0ms);
  if (std::string(GetParam()) == "Escape") {
    ASSERT_EQ(x.xdotool({"key", "Escape"}), "exit status 0");
  } else {
    sendDeleteWindow(x.display(), session.window());
  }
  session.expectEndedSilently();
}

INSTANTIATE_TEST_SUITE_P(Endings, FloodEnding, testing::Values("Escape", "CloseRequest"),
                         testsupport::ByName());

}  // namespace
