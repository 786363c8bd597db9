// The frame pipeline: an attached application runs in the loop's order, the window system's
// events reach its view, its application and its next frame, and the loop calls of
// app_window.h reach the current pipeline and no other.
#include "platform/frame_pipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ballpit/platform/app_window.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"
#include "ballpit/testing/recording_backend.h"
#include "callback_lines.h"

namespace platform {
namespace {

using Calls = std::vector<std::string>;

// Draws the same rectangle in every frame and writes down its callbacks.
class StillApp : public testsupport::CallbackLines {
 public:
  void setup() override { calls.push_back("setup"); }
  void update() override { calls.push_back("update"); }
  void draw() override {
    calls.push_back("draw");
    rect(1, 2, 3, 4);
  }

  Calls calls;

 protected:
  // The inherited text callbacks go into the same list as setup, update and draw, so one
  // comparison checks both what was called and in which order.
  void line(const std::string& text) override { calls.push_back(text); }
};

// Shows nothing and delivers no events; frames start a quarter of a second apart.
class QuarterSecondHost final : public FrameHost {
 public:
  explicit QuarterSecondHost(FramePipeline& pipeline) : pipeline_(pipeline) {}
  void frameStarting() override {
    // The time is handed over before it is advanced, so frames start at 0, 0.25, 0.5 and so on.
    // These values are exact in binary, and so are their differences.
    pipeline_.frameStarted(nowS_);
    nowS_ += 0.25;
  }
  void present() override { ++presented; }
  void pollEvents() override {}
  void waitForNextFrame() override {}

  int presented = 0;

 private:
  // Held by reference, so the pipeline has to be declared before the host that drives it.
  FramePipeline& pipeline_;
  double nowS_ = 0;
};

class FramePipelineTest : public testing::Test {
 protected:
  // The pipeline becomes current before the application is attached, so that a free function such
  // as rect finds it whenever a callback runs.
  void SetUp() override {
    setCurrentPipeline(&pipeline);
    pipeline.attach(app);
    pipeline.start();
  }
  void TearDown() override { setCurrentPipeline(nullptr); }

  // One pass that draws a frame; true when the frame was presented.
  bool pass() {
    // runPass tells whether the loop goes on, not whether anything was shown, so the host's count
    // before and after the pass gives the answer.
    const int before = host.presented;
    EXPECT_TRUE(pipeline.runPass(host));
    return host.presented > before;
  }
  const FrameSetup& lastSetup() const { return screen.frames().back().setup; }

  StillApp app;
  RecordingBackend screen;
  // The order of these members matters: the pipeline refers to the application and the screen, and
  // is destroyed before both.
  FramePipeline pipeline{screen, {1024, 768}};
  QuarterSecondHost host{pipeline};
};

// Two updates come before the first draw, then one before each further draw. Both passes draw, but
// the second picture equals the first, so two frames are drawn and one reaches the screen.
TEST_F(FramePipelineTest, RunsTheApplicationInTheLoopsOrderAndPresentsOnlyChangedFrames) {
  EXPECT_TRUE(pass());
  EXPECT_FALSE(pass());
  EXPECT_EQ(app.calls, (Calls{"setup", "update", "update", "draw", "update", "draw"}));
  EXPECT_EQ(pipeline.framesDrawn(), 2);
  EXPECT_EQ(pipeline.framesPresented(), 1);
  EXPECT_EQ(screen.frames().size(), 1u);
}

// The view is the framebuffer divided by the content scale: 800 x 600 at scale 1 stays as it is,
// while 1024 x 768 at scale 2 becomes 512 x 384.
TEST(FramePipelineEvents, AResizeOrAScaleChangeSetsTheViewAndShowsTheNextFrameInIt) {
  const struct {
    std::string what;
    std::function<void(FramePipeline&)> event;
    std::string heard;
    FrameSetup next;
  } cases[] = {
      {"a resize",
       [](FramePipeline& p) { p.resized(800, 600); },
       "windowResized 800 600 view 800 600",
       {800, 600, 800, 600, Color(0, 0, 0), 1}},
      {"a content scale of 2",
       [](FramePipeline& p) { p.contentScaleChanged(2); },
       "windowResized 512 384 view 512 384",
       {1024, 768, 512, 384, Color(0, 0, 0), 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StillApp fresh;
    RecordingBackend shown;
    FramePipeline running(shown, {1024, 768});
    QuarterSecondHost quiet(running);
    setCurrentPipeline(&running);
    running.attach(fresh);
    running.start();
    running.runPass(quiet);
    // The second pass repeats the picture and is held back, so a presentation after the event can
    // be due to the event alone.
    running.runPass(quiet);
    ASSERT_EQ(quiet.presented, 1);
    fresh.calls.clear();
    c.event(running);
    // Checked before another pass runs: the application hears of the change within the event call
    // itself.
    EXPECT_EQ(fresh.calls, Calls{c.heard});
    running.runPass(quiet);
    EXPECT_EQ(quiet.presented, 2);
    EXPECT_TRUE(shown.frames().back().setup == c.next);
  }
}

TEST_F(FramePipelineTest, TheLoopCallsReachTheCurrentPipeline) {
  pass();
  pass();
  // The picture is the same as before, so this mark alone lets the next pass through, where the
  // second one was held back.
  markFrameChanged();
  EXPECT_TRUE(pass());
  setSkipUnchangedFrames(false);
  EXPECT_TRUE(pass());
  // A second repeated frame shows that the setting lasts, unlike the mark, which was for one
  // frame.
  EXPECT_TRUE(pass());
  EXPECT_DOUBLE_EQ(getFrameTime(), 0.25);
  EXPECT_EQ(getFrameRate(), 0) << "no window, no rate";
  setQuitOnEscape(false);
  pipeline.input()->key(9, KeyAction::Press, KEY_ESC);
  EXPECT_TRUE(pipeline.runPass(host)) << "Escape is a key like any other";
}

TEST_F(FramePipelineTest, WithoutACurrentPipelineTheLoopCallsDoNothing) {
  pass();
  pass();
  setCurrentPipeline(nullptr);
  markFrameChanged();
  setSkipUnchangedFrames(false);
  setQuitOnEscape(false);
  EXPECT_EQ(getFrameTime(), 0);
  // Made current again to look at its state: had any of the three calls reached it, the pass below
  // would present or Escape would no longer end the loop.
  setCurrentPipeline(&pipeline);
  EXPECT_FALSE(pass()) << "the repeated frame is still held back";
  pipeline.input()->key(9, KeyAction::Press, KEY_ESC);
  EXPECT_FALSE(pipeline.runPass(host)) << "Escape still quits";
}

TEST_F(FramePipelineTest, APipelineIsCurrentOnlyWhileItsDrawingContextIs) {
  EXPECT_EQ(currentPipeline(), &pipeline);
  RecordingBackend other;
  DrawingContext drawing(other, {10, 10});
  setCurrentDrawingContext(&drawing);
  EXPECT_EQ(currentPipeline(), nullptr);
  // Restoring the drawing context is enough to bring the pipeline back, without another
  // setCurrentPipeline. It also leaves nothing current that points to the local context.
  setCurrentDrawingContext(&pipeline.drawing());
  EXPECT_EQ(currentPipeline(), &pipeline);
}

}  // namespace
}  // namespace platform
