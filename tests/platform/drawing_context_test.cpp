// The drawing context: the frames' setup made from its framebuffer and background, what makes
// its gate let a repeated frame through, and what the free functions act on with it and
// without one.
#include "platform/drawing_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"

namespace platform {
namespace {

// The framebuffer is 2048 by 1536 at a content scale of 2, which makes a view of 1024 by 768
// logical pixels. Tests draw through the free functions, so the context is made current here and
// cleared before it is destroyed.
class DrawingContextTest : public testing::Test {
 protected:
  void SetUp() override { setCurrentDrawingContext(&drawing); }
  void TearDown() override { setCurrentDrawingContext(nullptr); }

  // One frame of the same rectangle, drawn through the free functions.
  void drawFrame() {
    drawing.beginFrame();
    rect(10, 20, 30, 40);
    drawing.endFrame();
  }

  // Declared before the context that draws into it, so it is destroyed after it.
  RecordingBackend screen;
  DrawingContext drawing{screen, {2048, 1536, 2}};
};

TEST_F(DrawingContextTest, FramesSpanTheFramebufferInLogicalPixelsClearedToTheBackground) {
  EXPECT_EQ(getWidth(), 1024);
  EXPECT_EQ(getHeight(), 768);
  background(1, 2, 3);
  drawFrame();
  EXPECT_TRUE(screen.frames().back().setup ==
              (FrameSetup{2048, 1536, 1024, 768, Color(1, 2, 3), 2}));

  // The content scale is still 2, so 1000 by 600 framebuffer pixels become a projection of 500 by
  // 300.
  drawing.resized(1000, 600);
  drawFrame();
  EXPECT_TRUE(screen.frames().back().setup == (FrameSetup{1000, 600, 500, 300, Color(1, 2, 3), 2}));
  EXPECT_EQ(getWidth(), 1024) << "the view size is the input rules' to set";

  drawing.contentScaleChanged(1);
  drawFrame();
  EXPECT_TRUE(screen.frames().back().setup ==
              (FrameSetup{1000, 600, 1000, 600, Color(1, 2, 3), 1}));
}

TEST_F(DrawingContextTest, AResizeAScaleChangeAndALostPictureLetARepeatedFrameThrough) {
  const struct {
    std::string what;
    std::function<void(DrawingContext&)> event;
  } cases[] = {
      {"a resize to the same size", [](DrawingContext& d) { d.resized(2048, 1536); }},
      {"the same content scale again", [](DrawingContext& d) { d.contentScaleChanged(2); }},
      {"a lost picture", [](DrawingContext& d) { d.pictureLost(); }},
  };
  drawFrame();
  drawFrame();
  ASSERT_EQ(screen.frames().size(), 1u) << "a repeated frame is held back";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = screen.frames().size();
    c.event(drawing);
    drawFrame();
    EXPECT_TRUE(drawing.lastFramePassed());
    // The event lets exactly one repeat through: the next identical frame is held back again, so
    // each case adds one frame in total.
    drawFrame();
    EXPECT_FALSE(drawing.lastFramePassed());
    EXPECT_EQ(screen.frames().size(), before + 1);
  }
}

TEST_F(DrawingContextTest, AWatcherSeesEveryFrameDrawnAndTheScreenOnlyThoseLetThrough) {
  RecordingBackend watcher;
  RecordingBackend watched;
  DrawingContext tapped(watched, {100, 100}, &watcher);
  setCurrentDrawingContext(&tapped);
  for (int i = 0; i < 3; ++i) {
    tapped.beginFrame();
    rect(1, 1, 5, 5);
    tapped.endFrame();
  }
  // The watcher gets the frames before the gate compares them, so it has all three while the
  // screen has one. A rectangle is two triangles, hence the 6 vertices.
  EXPECT_EQ(watcher.frames().size(), 3u);
  EXPECT_EQ(watched.frames().size(), 1u);
  EXPECT_EQ(RecordingBackend::allVertices(watcher.frames().front()).size(), 6u);
  EXPECT_EQ(RecordingBackend::allVertices(watched.frames().front()).size(), 6u);
}

TEST_F(DrawingContextTest, ACanvasSetByHandTakesTheDrawingInPlaceOfTheContexts) {
  RecordingBackend mine;
  Canvas canvas(mine);
  setCurrentCanvas(&canvas);
  drawFrame();
  EXPECT_EQ(drawing.canvas().lastFrameStats().vertices, 0u);
  // Only the context's own canvas had its frame begun and ended. The rectangle went to the canvas
  // set by hand, which nothing flushed, so its 6 vertices are still pending.
  EXPECT_EQ(canvas.pendingVertices().size(), 6u);
  setCurrentCanvas(&drawing.canvas());
  drawFrame();
  EXPECT_EQ(drawing.canvas().lastFrameStats().vertices, 6u);
}

TEST_F(DrawingContextTest, WithoutACurrentContextTheFreeFunctionsKeepAStateOfTheirOwn) {
  setCurrentDrawingContext(nullptr);
  setViewSize(300, 200);
  EXPECT_EQ(currentCanvas(), nullptr);
  EXPECT_TRUE(getBackground() == Color(0, 0, 0, 255));

  setCurrentDrawingContext(&drawing);
  background(9, 9, 9);
  setViewSize(640, 480);
  EXPECT_EQ(currentCanvas(), &drawing.canvas());

  setCurrentDrawingContext(nullptr);
  // The 640 by 480 went to the context, so the size set without one is unchanged.
  EXPECT_EQ(getWidth(), 300);
  EXPECT_EQ(getHeight(), 200);
  EXPECT_TRUE(getBackground() == Color(0, 0, 0, 255));
  setCurrentDrawingContext(&drawing);
  EXPECT_EQ(getWidth(), 640);
  EXPECT_TRUE(getBackground() == Color(9, 9, 9));
  setCurrentDrawingContext(nullptr);
  // The state used without a context outlives this test, so the size set above is not left behind
  // for others.
  setViewSize(0, 0);
}

TEST(DrawingContextLifetime, AContextThatGoesWhileCurrentLeavesNoneCurrent) {
  RecordingBackend screen;
  {
    // The block ends the context's life while it is still current; both pointers must then be null
    // rather than dangle.
    DrawingContext drawing(screen, {10, 10});
    setCurrentDrawingContext(&drawing);
  }
  EXPECT_EQ(currentDrawingContext(), nullptr);
  EXPECT_EQ(currentCanvas(), nullptr);
}

}  // namespace
}  // namespace platform
