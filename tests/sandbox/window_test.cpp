// The real program in a real window: its own Xvfb, real XTEST input, the X server's pixels.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "param_names.h"
#include "process.h"
#include "sandbox_picture.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using testsupport::ViewSize;

using namespace testsupport;

class SandboxWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.start());
    window = session.window();
  }

  // The first frame with the instruction line; empty, after a failure, if none came.
  Image waitForFirstFrame() {
    EXPECT_TRUE(session.waitForFirstFrame());
    return session.firstFrame();
  }

  SandboxSession session{BALLPIT_EXECUTABLE};
  const XServer& x = session.x();
  Window window = 0;
};

TEST_F(SandboxWindow, FirstFrameIsBlackWithTheWhiteInstructionLineOnly) {
  EXPECT_EQ(windowSize(x.display(), window), std::pair(1024, 768));
  EXPECT_EQ(windowTitle(x.display(), window), "");
  const Image image = waitForFirstFrame();
  ASSERT_EQ(image.width, 1024);
  ASSERT_EQ(image.height, 768);
  expectOnlyTheInstructionLine(image);
}

// Whether `shot` is a frame drawn at width x height: the window has that size and the line
// stands at its bottom. Frames drawn before the program saw a new size have the line elsewhere.
std::function<bool(const Image&)> drawnAt(int width, int height) {
  return [=](const Image& shot) {
    const auto white = boundsOf(shot, WHITE);
    return shot.width == width && shot.height == height && white && white->top >= height - 31;
  };
}

class SandboxWindowResized : public SandboxWindow, public testing::WithParamInterface<ViewSize> {};

TEST_P(SandboxWindowResized, KeepsTheLine20PixelsAboveTheNewBottom) {
  const auto [width, height] = GetParam();
  waitForFirstFrame();
  resize(x.display(), window, width, height);
  const auto image = waitForImage(x.display(), window, drawnAt(width, height));
  ASSERT_TRUE(image.has_value()) << "the line never reached the new bottom; the program: "
                                 << session.app().waitForExit(0ms);
  expectOnlyTheInstructionLine(*image);
  EXPECT_EQ(session.app().standardOutput(), "");
  EXPECT_EQ(session.app().standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SandboxWindowResized,
                         testing::Values(ViewSize{1200, 900}, ViewSize{800, 600}),
                         testsupport::viewSizeName);

struct Ending {
  const char* name;
  std::function<std::string(const XServer&, Window)> act;  // "" when sent, else what failed
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }

std::string xdotool(const XServer& x, const std::vector<std::string>& args) {
  const std::string result = x.xdotool(args);
  return result == "exit status 0" ? "" : "xdotool: " + result;
}

class SandboxWindowEnding : public SandboxWindow, public testing::WithParamInterface<Ending> {};

TEST_P(SandboxWindowEnding, EndsWithStatusZeroAndPrintsNothing) {
  waitForFirstFrame();
  session.focus();
  ASSERT_EQ(GetParam().act(x, window), "");
  session.expectEndedSilently();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SandboxWindowEnding,
    testing::Values(
        // The press alone ends it; no release is needed.
        Ending{"EscapePress",
               [](const XServer& x, Window) { return xdotool(x, {"keydown", "Escape"}); }},
        Ending{"EscapeKey", [](const XServer& x, Window) { return xdotool(x, {"key", "Escape"}); }},
        // Gravity changes on the way: the program keeps running and stays quiet.
        Ending{"ArrowKeysThenEscape",
               [](const XServer& x, Window) {
                 return xdotool(x, {"key", "Left", "Up", "Right", "Down", "Left", "Escape"});
               }},
        Ending{"WindowSystemClose",
               [](const XServer& x, Window window) {
                 sendDeleteWindow(x.display(), window);
                 return std::string();
               }}),
    testsupport::ByName());

TEST_F(SandboxWindow, AWindowTooWideForOpenGLSaysSoOnceAtWarningAndKeepsRunning) {
  waitForFirstFrame();
  // Mesa's software renderer draws at most 16384 pixels either way; a narrow strip keeps
  // the oversized framebuffer small.
  resize(x.display(), window, 16400, 200);
  ASSERT_TRUE(session.app().waitForOutput("\n", DEFAULT_TIMEOUT)) << session.programState();
  // Back to a size that fits, shown drawn, and too wide once more, also shown drawn: a second
  // warning would have come before that frame. Only the part of the window that the screen
  // shows can be read, its left 1024 columns; they have the line at the new bottom.
  resize(x.display(), window, 1024, 768);
  ASSERT_TRUE(waitForImage(x.display(), window, drawnAt(1024, 768)).has_value())
      << session.programState();
  resize(x.display(), window, 16400, 200);
  ASSERT_TRUE(
      waitForImage(x.display(), window, PixelBox{0, 0, 1023, 199}, drawnAt(1024, 200)).has_value())
      << "no frame at the second too wide size; the program: " << session.programState();
  session.focus();
  ASSERT_EQ(x.xdotool({"key", "Escape"}), "exit status 0");
  EXPECT_EQ(session.app().waitForExit(DEFAULT_TIMEOUT), "exit status 0");
  EXPECT_EQ(session.app().standardOutput(),
            "ballpit: WARNING: runApp : - the window (16400 x 200 pixels) is larger than "
            "OpenGL can draw into (16384 x 16384), so it is not drawn as it should be -\n");
  EXPECT_EQ(session.app().standardError(), "");
}

TEST(SandboxWithoutDisplay, LogsAFatalErrorAndEndsWithStatusOne) {
  Process app({BALLPIT_EXECUTABLE}, environmentWithDisplay(""));
  ASSERT_TRUE(app.started());
  EXPECT_EQ(app.waitForExit(DEFAULT_TIMEOUT), "exit status 1");
  EXPECT_EQ(app.standardOutput(), "");
  EXPECT_NE(app.standardError().find("ballpit: FATAL_ERROR: "), std::string::npos)
      << app.standardError();
}

}  // namespace
