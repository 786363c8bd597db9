/*
 * Checks how the canvas turns drawing calls into batches of coloured triangles, and which draw
 * calls and blend modes its backend then receives. The free functions act on whichever canvas is
 * current, so the fixture installs its own for each test and removes it afterwards. A test draws
 * between beginFrame and endFrame, then reads the vertices back from the recording backend or the
 * counts from lastFrameStats. Colour and blending last from frame to frame while the matrix starts
 * afresh, so a style set in one frame still holds in the next.
 */
#include "ballpit/platform/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "draw_support.h"
#include "sample_line.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"

namespace {

using platform::Canvas;
using platform::Color;
using platform::RecordingBackend;
using platform::Vertex;

using platformtest::SAMPLE_LINE;
// A disc is 20 triangles of 3 vertices each, 60 in all, with no vertices shared between them.
constexpr std::size_t DISC = Canvas::CIRCLE_VERTICES;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setCurrentCanvas(&canvas); }
  // The canvas dies with the fixture, so the global pointer is cleared first and no later test can
  // draw through a dangling one.
  void TearDown() override { platform::setCurrentCanvas(nullptr); }

  void begin() { canvas.beginFrame({1024, 768, 1024, 768}); }
  const RecordingBackend::Frame& lastFrame() const { return rec.frames().back(); }
  std::vector<Vertex> lastVertices() const { return RecordingBackend::allVertices(lastFrame()); }

  // Members are destroyed in reverse order, so rec must stay declared before canvas, which draws
  // into it.
  RecordingBackend rec;
  Canvas canvas{rec};
};

void expectNear(const Vertex& v, float x, float y, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-3f) << what;
  EXPECT_NEAR(v.y, y, 1e-3f) << what;
}

// A free function that goes through the current canvas, because the cases below store plain
// function pointers and a lambda converted to one cannot capture the fixture.
void currentCanvasTriangle() { platform::currentCanvas()->triangle({0, 0}, {1, 0}, {0, 1}); }

// Draws `discs` discs, every other one with a resting circle's overlay, and a line of text in
// one frame.
void drawScene(Canvas& canvas, int discs) {
  canvas.beginFrame({1024, 768, 1024, 768});
  for (int i = 0; i < discs; ++i) {
    // The x position wraps at 1000, but consecutive discs still differ in centre (999 is followed
    // by 0), so a disc never folds into its neighbour and only the overlays do.
    const auto x = static_cast<float>(i % 1000);
    platform::setColor(0, 255, 40);
    platform::circle(x, 50, 20);
    if (i % 2 == 1) {
      platform::pushStyle();
      platform::enableAlphaBlending();
      platform::setColor(Color(255), 100);
      platform::circle(x, 50, 20);
      platform::popStyle();
    }
  }
  platform::setColor(255);
  platform::drawBitmapString(SAMPLE_LINE, 20, 748);
  canvas.endFrame();
}

TEST_F(CanvasTest, OneOpaqueDrawCallPerFrameWhateverTheNumberOfDiscsAndOverlays) {
  begin();
  platform::drawBitmapString(SAMPLE_LINE, 20, 748);
  canvas.endFrame();
  const std::size_t textVertices = canvas.lastFrameStats().vertices;
  ASSERT_GT(textVertices, 0u);

  for (const int discs : {1, 100, 10000}) {
    drawScene(canvas, discs);
    // Overlays add nothing, because each recolours the disc beneath it. For 100 discs that is 100
    // * 60 = 6000 vertices plus the text, although 50 overlays were drawn too.
    const std::size_t expected = static_cast<std::size_t>(discs) * DISC + textVertices;
    // A single call must take everything even at 10000 discs, so the batch capacity has to be at
    // least 600000 vertices plus the text; lowering it below that breaks this case.
    ASSERT_EQ(lastFrame().drawCalls.size(), 1u) << discs;
    EXPECT_EQ(lastFrame().drawCalls[0].size(), expected) << discs;
    EXPECT_EQ(canvas.lastFrameStats().drawCalls, 1u) << discs;
    EXPECT_EQ(canvas.lastFrameStats().blendedDrawCalls, 0u) << discs;
    EXPECT_EQ(lastFrame().blends.at(0), platform::Blend::Opaque) << discs;
    EXPECT_EQ(canvas.lastFrameStats().vertices, expected) << discs;
  }
}

TEST_F(CanvasTest, AFullBatchIsFlushedBeforeItOverflows) {
  const int perBatch = static_cast<int>(Canvas::BATCH_CAPACITY / DISC);
  struct Case {
    int discs;
    std::size_t drawCalls;
  };
  // The cases sit on the boundary: exactly full stays one call, one disc more opens a second, and
  // three full batches plus one disc give four.
  for (const Case c : {Case{perBatch, 1}, Case{perBatch + 1, 2}, Case{3 * perBatch + 1, 4}}) {
    rec.clear();
    begin();
    for (int i = 0; i < c.discs; ++i) platform::circle(static_cast<float>(i % 100), 10, 5);
    canvas.endFrame();
    ASSERT_EQ(lastFrame().drawCalls.size(), c.drawCalls) << c.discs;
    for (const auto& call : lastFrame().drawCalls) {
      EXPECT_LE(call.size(), Canvas::BATCH_CAPACITY);
      EXPECT_EQ(call.size() % DISC, 0u) << "a disc was split between draw calls";
    }
    EXPECT_EQ(canvas.lastFrameStats().drawCalls, c.drawCalls);
    EXPECT_EQ(canvas.lastFrameStats().vertices, static_cast<std::size_t>(c.discs) * DISC);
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
    // Turning the frame turns the disc about its own centre by the same angle.
    const double angle = c.degrees * std::numbers::pi / 180.0;
    // The centre is rotated first and then translated. For the last case, cos(-30) = 0.866 and
    // sin(-30) = -0.5 take (10, -5) to (6.16, -9.33), which lands at about (518.16, 374.67).
    const platform::Vec2f centre{
        static_cast<float>(c.tx + std::cos(angle) * c.cx - std::sin(angle) * c.cy),
        static_cast<float>(c.ty + std::sin(angle) * c.cx + std::cos(angle) * c.cy)};
    SCOPED_TRACE(c.name);
    testsupport::expectDisc(v, 0, centre, c.r, angle, Color(255));
  }
}

// With y growing downwards, a quarter turn takes local (20, 0) to (0, 20), so p_0 lands at (100 +
// 0, 200 + 20).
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
  // p_0 shows that the rotation was undone as well: with the 45 degrees still in force it would be
  // near (13.5, 23.5).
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
  // A push left over from the first frame would make the pop restore x = 5, and a matrix that was
  // not reset would leave x = 12.
  expectNear(lastVertices()[0], 0, 0, "centre");
}

TEST_F(CanvasTest, AlphaIsKeptOnlyWhileBlendingIsOn) {
  struct Case {
    bool blending;
    std::uint8_t recordedAlpha;
  };
  // With blending off the alpha of 100 is recorded as 255, so such vertices count as opaque; with
  // it on, 100 is kept.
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

// What the framebuffer's blending gives for `over` at its alpha onto an opaque `under`.
Color blendedOnto(Color under, Color over) {
  // For (255, 255, 255, 100) over (0, 255, 40), alpha is 100 / 255 = 0.392, so red is 100, green
  // 255 and blue 100 + 40 * 0.608 = 124. The result is opaque because the colour beneath was.
  const double alpha = over.a / 255.0;
  const auto mix = [&](int src, int dst) {
    return static_cast<int>(std::lround(src * alpha + dst * (1 - alpha)));
  };
  return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255};
}

// A second disc with the same centre, radius and transform, drawn straight after an opaque one,
// changes the colours of the 60 recorded vertices instead of adding 60 more. Changing any one of
// those conditions makes it a separate disc.
TEST_F(CanvasTest, ADiscOverItsTwinRecoloursItInsteadOfAddingVertices) {
  const Color own(0, 255, 40);
  const Color overlay(255, 255, 255, 100);
  struct Case {
    const char* name;
    void (*between)();  // after the first disc, before the second
    float x, radius;    // of the second disc; the first is at (0, 0) with radius 20
    bool blending;      // while the second disc is drawn
    bool folded;
  };
  const Case cases[] = {
      {"translucent twin", [] {}, 0, 20, true, true},
      {"opaque twin", [] {}, 0, 20, false, true},
      {"other radius", [] {}, 0, 19, true, false},
      {"other centre", [] {}, 1, 20, true, false},
      {"other transform", [] { platform::rotate(1); }, 0, 20, true, false},
      {"a triangle between", [] { currentCanvasTriangle(); }, 0, 20, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin();
    platform::setColor(own);
    platform::circle(0, 0, 20);
    c.between();
    if (c.blending) platform::enableAlphaBlending();
    platform::setColor(overlay);
    platform::circle(c.x, 0, c.radius);
    // Blending is switched off before the frame ends, so the blend mode checked below must come
    // from the recorded vertices, not from the state at the flush. It also keeps blending from
    // reaching the next case, since the style outlives the frame.
    platform::disableAlphaBlending();
    canvas.endFrame();

    const std::vector<Vertex> v = lastVertices();
    ASSERT_EQ(lastFrame().blends.size(), 1u);
    if (c.folded) {
      ASSERT_EQ(v.size(), DISC);
      const Color expected = c.blending ? blendedOnto(own, overlay) : Color(255);
      for (const Vertex& vertex : v) ASSERT_EQ(vertex.color, expected);
      EXPECT_EQ(lastFrame().blends[0], platform::Blend::Opaque);
    } else {
      ASSERT_GT(v.size(), DISC);
      EXPECT_EQ(v.front().color, own);
      EXPECT_EQ(v.back().color, overlay);
      // One translucent vertex is enough to have the whole batch blended, the opaque first disc
      // included.
      EXPECT_EQ(lastFrame().blends[0], platform::Blend::SourceAlpha);
    }
  }
}

TEST_F(CanvasTest, OnlyTheTwinJustRecordedInThisFrameIsRecoloured) {
  struct Case {
    const char* name;
    bool newFrame;        // between the first disc and the second
    Color first;
  };
  const Case cases[] = {{"the disc was drawn last frame", true, Color(0, 255, 40)},
                        {"the disc is translucent", false, Color(0, 255, 40, 200)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin();
    // Blending is on from the start so that the first disc keeps its alpha of 200; with it off the
    // disc would be recorded as opaque and could fold.
    platform::enableAlphaBlending();
    platform::setColor(c.first);
    platform::circle(0, 0, 20);
    if (c.newFrame) {
      canvas.endFrame();
      begin();
    }
    platform::setColor(Color(255), 100);
    platform::circle(0, 0, 20);
    platform::disableAlphaBlending();
    canvas.endFrame();
    const std::vector<Vertex> v = lastVertices();
    // In the new frame the second disc stands alone with 60 vertices; over a translucent disc it
    // is added, giving 120. Its alpha stays 100 in both cases, where a fold onto an opaque disc
    // would have given 255.
    ASSERT_EQ(v.size(), c.newFrame ? DISC : 2 * DISC);
    EXPECT_EQ(v.back().color, Color(255, 255, 255, 100));
  }
}

TEST_F(CanvasTest, OnlyABatchThatHoldsATranslucentVertexIsBlended) {
  const int perBatch = static_cast<int>(Canvas::BATCH_CAPACITY / DISC);
  begin();
  // One disc more than a batch holds opens the second batch; the text joins it, translucent.
  for (int i = 0; i <= perBatch; ++i) platform::circle(static_cast<float>(i % 100), 10, 5);
  platform::enableAlphaBlending();
  platform::setColor(Color(255), 100);
  platform::drawBitmapString("A", 0, 20);
  platform::disableAlphaBlending();
  canvas.endFrame();
  const std::vector<platform::Blend> expected = {platform::Blend::Opaque,
                                                 platform::Blend::SourceAlpha};
  EXPECT_EQ(lastFrame().blends, expected);
  EXPECT_EQ(canvas.lastFrameStats().drawCalls, 2u);
  EXPECT_EQ(canvas.lastFrameStats().blendedDrawCalls, 1u);
}

// The GL renderer shades flat, which paints the same pixels only while this holds.
TEST_F(CanvasTest, EveryTriangleHasOneColour) {
  begin();
  platform::setColor(0, 255, 40);
  platform::circle(100, 100, 30);
  platform::enableAlphaBlending();
  platform::setColor(Color(255), 100);
  platform::circle(100, 100, 30);
  platform::circle(120, 100, 30);
  platform::setColor(1, 2, 3);
  currentCanvasTriangle();
  platform::disableAlphaBlending();
  platform::setColor(255);
  platform::drawBitmapString(SAMPLE_LINE, 20, 748);
  canvas.endFrame();
  const std::vector<Vertex> v = lastVertices();
  ASSERT_EQ(v.size() % 3, 0u);
  ASSERT_GT(v.size(), 2 * DISC);
  // Flat shading takes a triangle's colour from one of its vertices, so the step is three and all
  // three must agree.
  for (std::size_t i = 0; i < v.size(); i += 3) {
    ASSERT_EQ(v[i].color, v[i + 1].color) << "triangle " << i / 3;
    ASSERT_EQ(v[i].color, v[i + 2].color) << "triangle " << i / 3;
  }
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

  // The disc is drawn at the same place as the translucent one before it. It is not folded, as
  // only an opaque disc can be recoloured, hence 120 vertices with a different alpha at each end.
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
    // Starting from a fully transparent black, which no case expects, shows up a setter that does
    // nothing. The last case has its channels clamped, 300 to 255 and -4 to 0.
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

TEST_F(CanvasTest, BeginFrameHandsTheSetupToTheBackend) {
  canvas.beginFrame({2048, 1536, 1024, 768, Color(10, 20, 30, 40), 2});
  canvas.endFrame();
  begin();
  canvas.endFrame();
  ASSERT_EQ(rec.frames().size(), 2u);
  const platform::FrameSetup& s = rec.frames()[0].setup;
  EXPECT_EQ(s.viewportWidth, 2048);
  EXPECT_EQ(s.viewportHeight, 1536);
  EXPECT_EQ(s.projectionWidth, 1024.0f);
  EXPECT_EQ(s.projectionHeight, 768.0f);
  EXPECT_EQ(s.clearColor, Color(10, 20, 30, 40));
  EXPECT_EQ(s.contentScale, 2.0f);
  EXPECT_TRUE(rec.frames()[0].ended);
  EXPECT_EQ(lastFrame().setup.clearColor, Color(0, 0, 0, 255)) << "the default: opaque black";
}

TEST_F(CanvasTest, StatsDescribeTheLastCompletedFrame) {
  begin();
  platform::circle(0, 0, 1);
  platform::circle(5, 0, 1);
  canvas.endFrame();
  begin();
  platform::circle(0, 0, 1);
  // Vertices wait in the canvas until a flush, while the statistics change only when the frame
  // ends: one pending disc here is 60, the previous frame's two are 120.
  EXPECT_EQ(canvas.pendingVertices().size(), DISC);
  EXPECT_EQ(canvas.lastFrameStats().vertices, 2 * DISC) << "the frame in progress is not counted";
  canvas.endFrame();
  EXPECT_EQ(canvas.lastFrameStats().drawCalls, 1u);
  EXPECT_EQ(canvas.lastFrameStats().vertices, DISC);
  EXPECT_TRUE(canvas.pendingVertices().empty());

  begin();
  canvas.endFrame();
  EXPECT_EQ(canvas.lastFrameStats().drawCalls, 0u) << "an empty frame draws nothing";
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
  // A colour set while no canvas was current must not turn up on this one once it is installed.
  EXPECT_EQ(canvas.color(), Color{});
  begin();
  platform::popStyle();  // nothing was pushed on this canvas
  platform::circle(0, 0, 1);
  canvas.endFrame();
  expectNear(lastVertices()[0], 0, 0, "centre, untranslated");
}

}  // namespace
