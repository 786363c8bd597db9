#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/recording_backend.h"

// Counts heap allocations made on this thread while counting is switched on, so a test can
// show that a steady frame allocates nothing.
namespace {
thread_local bool t_countAllocations = false;
thread_local int t_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (t_countAllocations) ++t_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using platform::Canvas;
using platform::Color;
using platform::RecordingBackend;
using platform::Vertex;

constexpr const char* INSTRUCTIONS =
    "Press arrow keys to change gravity direction, click to add circles, press backspace to "
    "delete";
constexpr std::size_t DISC = Canvas::CIRCLE_VERTICES;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setCurrentCanvas(&canvas); }
  void TearDown() override {
    platform::setCurrentCanvas(nullptr);
    platform::background(0, 0, 0, 255);
  }

  void begin() { canvas.beginFrame(1024, 768, 1024, 768); }
  const RecordingBackend::Frame& lastFrame() const { return rec.frames().back(); }
  std::vector<Vertex> lastVertices() const { return RecordingBackend::allVertices(lastFrame()); }

  RecordingBackend rec;
  Canvas canvas{rec};
};

void expectNear(const Vertex& v, float x, float y, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-3f) << what;
  EXPECT_NEAR(v.y, y, 1e-3f) << what;
}

// Draws `discs` discs and the instruction line in one frame.
void drawScene(Canvas& canvas, int discs) {
  canvas.beginFrame(1024, 768, 1024, 768);
  for (int i = 0; i < discs; ++i) platform::circle(static_cast<float>(i % 1000), 50, 20);
  platform::drawBitmapString(INSTRUCTIONS, 20, 748);
  canvas.endFrame();
}

TEST_F(CanvasTest, OneDrawCallPerFrameWhateverTheNumberOfDiscs) {
  begin();
  platform::drawBitmapString(INSTRUCTIONS, 20, 748);
  canvas.endFrame();
  const std::size_t textVertices = canvas.lastFrameStats().vertices;
  ASSERT_GT(textVertices, 0u);

  for (const int discs : {1, 100, 10000}) {
    drawScene(canvas, discs);
    const std::size_t expected = discs * DISC + textVertices;
    ASSERT_EQ(lastFrame().drawCalls.size(), 1u) << discs;
    EXPECT_EQ(lastFrame().drawCalls[0].size(), expected) << discs;
    EXPECT_EQ(canvas.lastFrameStats().drawCalls, 1) << discs;
    EXPECT_EQ(canvas.lastFrameStats().vertices, expected) << discs;
  }
}

TEST_F(CanvasTest, AFullBatchIsFlushedBeforeItOverflows) {
  const int perBatch = static_cast<int>(Canvas::BATCH_CAPACITY / DISC);
  struct Case {
    int discs;
    int drawCalls;
  };
  for (const Case c : {Case{perBatch, 1}, Case{perBatch + 1, 2}, Case{3 * perBatch + 1, 4}}) {
    rec.clear();
    begin();
    for (int i = 0; i < c.discs; ++i) platform::circle(10, 10, 5);
    canvas.endFrame();
    ASSERT_EQ(lastFrame().drawCalls.size(), static_cast<std::size_t>(c.drawCalls)) << c.discs;
    for (const auto& call : lastFrame().drawCalls) {
      EXPECT_LE(call.size(), Canvas::BATCH_CAPACITY);
      EXPECT_EQ(call.size() % DISC, 0u) << "a disc was split between draw calls";
    }
    EXPECT_EQ(canvas.lastFrameStats().drawCalls, c.drawCalls);
    EXPECT_EQ(canvas.lastFrameStats().vertices, c.discs * DISC);
  }
}

TEST_F(CanvasTest, CircleIsTwentyTrianglesAroundItsCentreUnderTheCurrentTransform) {
  struct Case {
    const char* name;
    float tx, ty, degrees;  // translate, then rotate about the screen normal
    float cx, cy, r;        // the circle in local coordinates
  };
  const Case cases[] = {
      {"identity", 0, 0, 0, 300, 150, 30},
      {"translated", 100, 200, 0, 0, 0, 20},
      {"rotated 90", 100, 200, 90, 0, 0, 20},
      {"rotated -30, off centre", 512, 384, -30, 10, -5, 45},
  };
  for (const Case& c : cases) {
    begin();
    platform::pushMatrix();
    platform::translate(c.tx, c.ty, 0);
    platform::rotate(c.degrees, 0, 0, 1);
    platform::circle(c.cx, c.cy, c.r);
    platform::popMatrix();
    canvas.endFrame();

    const std::vector<Vertex> v = lastVertices();
    ASSERT_EQ(v.size(), 60u) << c.name;
    const double angle = c.degrees * 3.14159265358979323846 / 180.0;
    auto toScreen = [&](double x, double y) {
      return std::pair<float, float>{
          static_cast<float>(c.tx + std::cos(angle) * x - std::sin(angle) * y),
          static_cast<float>(c.ty + std::sin(angle) * x + std::cos(angle) * y)};
    };
    const auto [centreX, centreY] = toScreen(c.cx, c.cy);
    for (int i = 0; i < 20; ++i) {
      auto rim = [&](int k) {
        const double a = 2 * 3.14159265358979323846 * (k % 20) / 20;
        return toScreen(c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a));
      };
      const std::string what = std::string(c.name) + " triangle " + std::to_string(i);
      expectNear(v[3 * i], centreX, centreY, what + " centre");
      expectNear(v[3 * i + 1], rim(i).first, rim(i).second, what + " p_i");
      expectNear(v[3 * i + 2], rim(i + 1).first, rim(i + 1).second, what + " p_i+1");
    }
  }
}

TEST_F(CanvasTest, RotatingByNinetyDegreesTurnsXTowardsScreenDown) {
  begin();
  platform::translate(100, 200);
  platform::rotate(90);
  platform::circle(0, 0, 20);
  canvas.endFrame();
  // Local (r, 0) is p_0, the second vertex of the first triangle.
  expectNear(lastVertices()[1], 100, 220, "p_0");
}

TEST_F(CanvasTest, TriangleIsRecordedTransformedInTheCurrentColour) {
  begin();
  platform::setColor(1, 2, 3);
  platform::translate(10, 20);
  canvas.triangle({0, 0}, {4, 0}, {0, 3});
  canvas.endFrame();
  const std::vector<Vertex> v = lastVertices();
  ASSERT_EQ(v.size(), 3u);
  expectNear(v[0], 10, 20, "a");
  expectNear(v[1], 14, 20, "b");
  expectNear(v[2], 10, 23, "c");
  EXPECT_EQ(v[2].color, Color(1, 2, 3));
}

TEST_F(CanvasTest, PopMatrixRestoresThePushedTransform) {
  begin();
  platform::translate(10, 20);
  platform::pushMatrix();
  platform::translate(300, 300);
  platform::rotate(45);
  platform::popMatrix();
  platform::popMatrix();  // one pop too many: ignored
  platform::circle(0, 0, 5);
  canvas.endFrame();
  expectNear(lastVertices()[0], 10, 20, "centre");
  expectNear(lastVertices()[1], 15, 20, "p_0");
}

TEST_F(CanvasTest, BeginFrameResetsTheMatrixAndDropsUnbalancedPushes) {
  begin();
  platform::translate(5, 0);
  platform::pushMatrix();
  platform::translate(7, 0);
  canvas.endFrame();

  begin();
  platform::popMatrix();  // the previous frame's push must be gone
  platform::circle(0, 0, 1);
  canvas.endFrame();
  expectNear(lastVertices()[0], 0, 0, "centre");
}

TEST_F(CanvasTest, AlphaIsKeptOnlyWhileBlendingIsOn) {
  struct Case {
    bool blending;
    std::uint8_t recordedAlpha;
  };
  for (const Case c : {Case{false, 255}, Case{true, 100}}) {
    begin();
    if (c.blending) {
      platform::enableAlphaBlending();
    } else {
      platform::disableAlphaBlending();
    }
    platform::setColor(Color(255), 100);
    platform::circle(0, 0, 10);
    platform::drawBitmapString("A", 0, 20);
    canvas.endFrame();
    for (const Vertex& v : lastVertices()) {
      ASSERT_EQ(v.color, Color(255, 255, 255, c.recordedAlpha)) << "blending " << c.blending;
    }
  }
  EXPECT_EQ(platform::getColor(), Color(255, 255, 255, 100));
}

TEST_F(CanvasTest, PopStyleRestoresColourAndBlending) {
  begin();
  platform::setColor(0, 255, 7);
  platform::pushStyle();
  platform::enableAlphaBlending();
  platform::setColor(Color(255), 100);
  platform::circle(0, 0, 10);
  platform::popStyle();
  EXPECT_EQ(platform::getColor(), Color(0, 255, 7));
  EXPECT_FALSE(canvas.alphaBlending());
  platform::popStyle();  // empty stack: ignored
  EXPECT_EQ(platform::getColor(), Color(0, 255, 7));

  platform::setColor(Color(255), 100);
  platform::circle(0, 0, 10);
  canvas.endFrame();
  const std::vector<Vertex> v = lastVertices();
  ASSERT_EQ(v.size(), 2 * DISC);
  EXPECT_EQ(v.front().color, Color(255, 255, 255, 100));
  EXPECT_EQ(v.back().color, Color(255, 255, 255, 255)) << "blending is off again";
}

TEST_F(CanvasTest, SetColorOverloads) {
  struct Case {
    void (*set)();
    Color expected;
  };
  const Case cases[] = {
      {[] { platform::setColor(128); }, Color(128, 128, 128, 255)},
      {[] { platform::setColor(1, 2, 3); }, Color(1, 2, 3, 255)},
      {[] { platform::setColor(1, 2, 3, 4); }, Color(1, 2, 3, 4)},
      {[] { platform::setColor(Color(9, 8, 7, 6)); }, Color(9, 8, 7, 6)},
      {[] { platform::setColor(Color(9, 8, 7, 6), 50); }, Color(9, 8, 7, 50)},
      {[] { platform::setColor(300, -4, 20); }, Color(255, 0, 20, 255)},
  };
  for (const Case& c : cases) {
    platform::setColor(0, 0, 0, 0);
    c.set();
    EXPECT_EQ(platform::getColor(), c.expected);
  }
}

TEST_F(CanvasTest, StyleCarriesOverToTheNextFrame) {
  begin();
  platform::setColor(0, 255, 40);
  platform::enableAlphaBlending();
  canvas.endFrame();
  begin();
  EXPECT_EQ(platform::getColor(), Color(0, 255, 40));
  EXPECT_TRUE(canvas.alphaBlending());
  canvas.endFrame();
}

TEST_F(CanvasTest, BeginFramePassesViewportProjectionAndBackground) {
  platform::background(10, 20, 30, 40);  // before any frame, as an application's setup does
  canvas.beginFrame(2048, 1536, 1024, 768);
  canvas.endFrame();
  ASSERT_EQ(rec.frames().size(), 1u);
  const platform::FrameSetup& s = lastFrame().setup;
  EXPECT_EQ(s.viewportWidth, 2048);
  EXPECT_EQ(s.viewportHeight, 1536);
  EXPECT_EQ(s.projectionWidth, 1024.0f);
  EXPECT_EQ(s.projectionHeight, 768.0f);
  EXPECT_EQ(s.clearColor, Color(10, 20, 30, 40));
  EXPECT_EQ(platform::getBackground(), Color(10, 20, 30, 40));
  EXPECT_TRUE(lastFrame().ended);
}

TEST_F(CanvasTest, StatsDescribeTheLastCompletedFrame) {
  begin();
  platform::circle(0, 0, 1);
  platform::circle(0, 0, 1);
  canvas.endFrame();
  begin();
  platform::circle(0, 0, 1);
  EXPECT_EQ(canvas.pendingVertices().size(), DISC);
  EXPECT_EQ(canvas.lastFrameStats().vertices, 2 * DISC) << "the frame in progress is not counted";
  canvas.endFrame();
  EXPECT_EQ(canvas.lastFrameStats().drawCalls, 1);
  EXPECT_EQ(canvas.lastFrameStats().vertices, DISC);
  EXPECT_TRUE(canvas.pendingVertices().empty());

  begin();
  canvas.endFrame();
  EXPECT_EQ(canvas.lastFrameStats().drawCalls, 0) << "an empty frame draws nothing";
  EXPECT_TRUE(lastFrame().drawCalls.empty());
}

TEST_F(CanvasTest, WithoutACurrentCanvasTheCallsDoNothing) {
  platform::setCurrentCanvas(nullptr);
  platform::setColor(1, 2, 3);
  platform::translate(5, 5);
  platform::pushStyle();
  platform::circle(0, 0, 10);
  platform::drawBitmapString("A", 0, 0);
  EXPECT_EQ(platform::getColor(), Color{});
  EXPECT_EQ(platform::currentCanvas(), nullptr);

  platform::setCurrentCanvas(&canvas);
  EXPECT_TRUE(canvas.pendingVertices().empty());
  EXPECT_EQ(canvas.color(), Color{});
  begin();
  platform::popStyle();  // nothing was pushed on this canvas
  platform::circle(0, 0, 1);
  canvas.endFrame();
  expectNear(lastVertices()[0], 0, 0, "centre, untranslated");
}

TEST_F(CanvasTest, SteadyFrameAllocatesNothing) {
  // A backend that keeps nothing, so only the canvas can allocate.
  struct NullBackend final : platform::RenderBackend {
    void beginFrame(const platform::FrameSetup&) override {}
    void drawTriangles(std::span<const Vertex>) override {}
    void endFrame() override {}
  } backend;
  Canvas steady(backend);
  platform::setCurrentCanvas(&steady);
  auto frame = [&] {
    steady.beginFrame(1024, 768, 1024, 768);
    for (int i = 0; i < 2000; ++i) {
      platform::pushMatrix();
      platform::translate(static_cast<float>(i), 100);
      platform::rotate(30);
      platform::setColor(0, 255, i % 256);
      platform::circle(0, 0, 20);
      platform::pushStyle();
      platform::enableAlphaBlending();
      platform::setColor(Color(255), 100);
      platform::circle(0, 0, 20);
      platform::popStyle();
      platform::popMatrix();
    }
    platform::setColor(255);
    platform::drawBitmapString(INSTRUCTIONS, 20, 748);
    steady.endFrame();
  };
  frame();  // the first frame may grow the batch
  t_allocations = 0;
  t_countAllocations = true;
  frame();
  t_countAllocations = false;
  EXPECT_EQ(t_allocations, 0);
  EXPECT_GT(steady.lastFrameStats().vertices, 4000 * DISC) << "the frame did draw";
}

}  // namespace
