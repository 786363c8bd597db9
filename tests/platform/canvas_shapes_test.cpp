// Rectangles, polygons and lines on the canvas: their triangles in the current transform and
// colour, crisp lines at every content scale, resting overlays that cost no blending, and
// shapes too large for one batch drawn whole across several.
#include "ballpit/platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <vector>

#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"
#include "draw_support.h"
#include "param_names.h"

namespace platform {
namespace {

using testsupport::FrameRecorder;
using testsupport::drawCallSizes;
using testsupport::DeviceBox;
using testsupport::deviceBox;

// Compares exactly, with no tolerance. That holds only where every coordinate is exact as a float,
// as the whole numbers and the shifts by 0.5 and 0.25 below are; points that went through a
// rotation need EXPECT_NEAR instead.
bool samePoint(const Vertex& v, Vec2f p) { return v.x == p.x && v.y == p.y; }

TEST(CanvasShapes, ARectIsTwoTrianglesAtItsTransformedCornersInTheCurrentColour) {
  FrameRecorder frame;
  const auto vertices = frame.record([] {
    setColor(10, 20, 30);
    translate(100, 50);
    rect(0, 0, 40, 20);
  });
  // An assertion rather than an expectation, since the lines below index up to vertex 5.
  ASSERT_EQ(vertices.size(), 6u);
  const Vec2f corners[] = {{100, 50}, {140, 50}, {140, 70}, {100, 70}};
  // The two triangles are corners 0, 1, 2 and 0, 2, 3. They share the diagonal, so corner 0
  // appears at vertices 0 and 3 and corner 2 at vertices 2 and 4.
  for (const std::size_t k : {0u, 3u}) EXPECT_TRUE(samePoint(vertices[k], corners[0]));
  EXPECT_TRUE(samePoint(vertices[1], corners[1]));
  EXPECT_TRUE(samePoint(vertices[2], corners[2]));
  EXPECT_TRUE(samePoint(vertices[4], corners[2]));
  EXPECT_TRUE(samePoint(vertices[5], corners[3]));
  for (const Vertex& v : vertices) EXPECT_EQ(v.color, Color(10, 20, 30));
}

TEST(CanvasShapes, APolygonIsAFanFromItsFirstCornerAndFewerThanThreeDrawNothing) {
  FrameRecorder frame;
  const std::array<Vec2f, 5> pentagon{{{0, -10}, {10, -3}, {6, 8}, {-6, 8}, {-10, -3}}};
  const auto vertices = frame.record([&] {
    rotate(90);
    polygon(pentagon);
    polygon(std::span(pentagon).first(2));
  });
  // Five corners make 5 - 2 = 3 triangles, hence 9 vertices; the two-corner span recorded after
  // them must add none.
  ASSERT_EQ(vertices.size(), 9u);
  // Turned a quarter about the origin: (x, y) -> (-y, x).
  const auto turned = [](Vec2f p) { return Vec2f{-p.y, p.x}; };
  // Triangle t is (p0, p_t+1, p_t+2). The first corner (0, -10) turns to (10, 0), and each
  // triangle starts there. The tolerance absorbs the rounding of the rotation's sine and cosine.
  for (std::size_t t = 0; t < 3; ++t) {
    EXPECT_NEAR(vertices[3 * t].x, turned(pentagon[0]).x, 1e-4f);
    EXPECT_NEAR(vertices[3 * t].y, turned(pentagon[0]).y, 1e-4f);
    EXPECT_NEAR(vertices[3 * t + 1].x, turned(pentagon[t + 1]).x, 1e-4f);
    EXPECT_NEAR(vertices[3 * t + 2].y, turned(pentagon[t + 2]).y, 1e-4f);
  }
}

struct Scale {
  const char* name;
  float contentScale;
};

class CrispLines : public testing::TestWithParam<Scale> {};

TEST_P(CrispLines, AlongARowOrAColumnCoverWholeDevicePixelsOneLogicalPixelWide) {
  const float s = GetParam().contentScale;
  RecordingBackend backend;
  Canvas canvas(backend);
  setCurrentCanvas(&canvas);
  // The framebuffer is s times the logical 1024 by 768, so 1280 by 960 at scale 1.25, while the
  // lines are still given in logical units.
  canvas.beginFrame({static_cast<int>(1024 * s), static_cast<int>(768 * s), 1024, 768,
                     Color(0, 0, 0), s});
  line({10, 20}, {110, 20});
  line({300, 40}, {300, 90});
  canvas.endFrame();
  // The canvas is a local of this test, so the global pointer must be cleared before it goes out
  // of scope, or later drawing calls would reach a dead object.
  setCurrentCanvas(nullptr);
  const auto vertices = RecordingBackend::allVertices(backend.frames().back());
  ASSERT_EQ(vertices.size(), 12u);
  // The thickness expected of both lines, in whole device pixels. At scale 1 it is one pixel.
  const float pen = static_cast<float>(fontBlockPixels(s));

  // Edges on the device grid, to far less than the half pixel that would move a pixel centre.
  constexpr float GRID = 1e-3f;
  // Six vertices belong to each line, in the order drawn: the first six are the row, the rest the
  // column. The box is in device pixels, so the row given at y 20 should start at 25 at scale 1.25
  // and at 30 at scale 1.5.
  const DeviceBox row = deviceBox({vertices.begin(), vertices.begin() + 6}, s);
  EXPECT_NEAR(row.top, std::round(20 * s), GRID);
  EXPECT_NEAR(row.bottom - row.top, pen, GRID);
  for (const float edge : {row.top, row.bottom}) EXPECT_NEAR(edge, std::round(edge), GRID);

  const DeviceBox column = deviceBox({vertices.begin() + 6, vertices.end()}, s);
  EXPECT_NEAR(column.left, std::round(300 * s), GRID);
  EXPECT_NEAR(column.right - column.left, pen, GRID);
  for (const float edge : {column.left, column.right}) EXPECT_NEAR(edge, std::round(edge), GRID);
}

// The fractional scales are the demanding ones: there a logical pixel is not a whole number of
// device pixels, so edges merely multiplied by the scale could fall between grid lines.
INSTANTIATE_TEST_SUITE_P(Scales, CrispLines,
                         testing::Values(Scale{"Scale1", 1}, Scale{"Scale1_25", 1.25f},
                                         Scale{"Scale1_5", 1.5f}, Scale{"Scale2", 2}),
                         testsupport::ByName());

TEST(CanvasShapes, AtScaleOneALinePaintsItsRowFromTheStartUpToTheEnd) {
  FrameRecorder frame;
  const auto vertices = frame.record([] { line({10, 20}, {110, 20}); });
  ASSERT_EQ(vertices.size(), 6u);
  // Pixel centres on a left or top edge are inside, on a right or bottom edge outside: the
  // quad x 10.5 to 110.5, y 20 to 21 holds the centres of columns 10 to 109 of row 20.
  std::set<float> xs;
  std::set<float> ys;
  // The sets reduce the six vertices to the distinct edges of the quad. Exactly two values on each
  // axis means an upright rectangle.
  for (const Vertex& v : vertices) {
    xs.insert(v.x);
    ys.insert(v.y);
  }
  EXPECT_EQ(xs, (std::set<float>{10.5f, 110.5f}));
  EXPECT_EQ(ys, (std::set<float>{20, 21}));
}

TEST(CanvasShapes, ALineOfNoLengthPaintsNothingAndADiagonalOneIsOnePixelAcross) {
  FrameRecorder frame;
  const auto vertices = frame.record([] {
    line({5, 5}, {5, 5});
    line({0, 0}, {30, 40});
  });
  // The line of no length adds no vertices, so these six are all the diagonal's.
  ASSERT_EQ(vertices.size(), 6u);
  // Vertices 0 and 5 are neighbouring corners of the quad. The line is 50 long, so a distance of 1
  // can only be its short side.
  const float across = std::hypot(vertices[0].x - vertices[5].x, vertices[0].y - vertices[5].y);
  EXPECT_NEAR(across, 1, 1e-5f);
}

TEST(CanvasShapes, APolylineIsALinePerSideAndClosedOneMore) {
  const std::array<Vec2f, 4> square{{{10, 10}, {50, 10}, {50, 50}, {10, 50}}};
  FrameRecorder frame;
  // Four points have three sides when open and a fourth, from the last back to the first, when
  // closed. A single point has no side even when closed. At the default width no joins are added,
  // so the count is 6 vertices a side.
  EXPECT_EQ(frame.record([&] { polyline(square, false); }).size(), 3 * 6u);
  EXPECT_EQ(frame.record([&] { polyline(square, true); }).size(), 4 * 6u);
  EXPECT_EQ(frame.record([&] { polyline(std::span(square).first(1), true); }).size(), 0u);
}

TEST(CanvasShapes, AnOverlayOnItsTwinRectRecoloursItAndTheFrameStaysOpaque) {
  FrameRecorder frame;
  const auto vertices = frame.record([] {
    setColor(0, 200, 100);
    rect(10, 10, 30, 20);
    pushStyle();
    enableAlphaBlending();
    setColor(Color(255), 100);
    rect(10, 10, 30, 20);
    popStyle();
  });
  // Six vertices and not twelve: the overlay has exactly the corners of the rectangle before it,
  // so its colour is mixed into those vertices instead of being drawn on top.
  ASSERT_EQ(vertices.size(), 6u);
  // 100/255 of white over (0, 200, 100), rounded as 8-bit blending rounds.
  const Color expected((255 * 100 + 127) / 255, (255 * 100 + 200 * 155 + 127) / 255,
                       (255 * 100 + 100 * 155 + 127) / 255);
  // Adding 127 before dividing by 255 rounds to the nearest value. Green is (25500 + 31000 + 127)
  // / 255 = 222, and the whole colour is (100, 222, 161).
  for (const Vertex& v : vertices) EXPECT_EQ(v.color, expected);
  EXPECT_EQ(frame.backend.frames().back().blends, std::vector<Blend>{Blend::Opaque});
}

TEST(CanvasShapes, AnOverlayOnAnythingElseBlendsTheBatch) {
  FrameRecorder frame;
  const auto vertices = frame.record([] {
    rect(10, 10, 30, 20);
    enableAlphaBlending();
    setColor(Color(255), 100);
    // One unit taller than the rectangle below it, which is enough to rule out recolouring: the
    // extra row has nothing opaque of the same shape beneath it.
    rect(10, 10, 30, 21);
  });
  EXPECT_EQ(vertices.size(), 12u);
  // Both rectangles stay in one batch, so the opaque one is drawn with blending too.
  EXPECT_EQ(frame.backend.frames().back().blends, std::vector<Blend>{Blend::SourceAlpha});
}

TEST(CanvasShapes, FiveHundredRectsAndLinesAreOneDrawCall) {
  FrameRecorder frame;
  frame.record([] {
    // Fifty columns by ten rows, with rectangles and lines alternating so that a batch per kind of
    // shape would show as many draw calls. Each column's line is recorded ten times, and the
    // repeats still count: 1,000 quads of 6 vertices.
    for (int i = 0; i < 500; ++i) {
      const float x = static_cast<float>(i % 50) * 20;
      rect(x, static_cast<float>(i / 50) * 20, 15, 15);
      line({x, 0}, {x, 700});
    }
  });
  EXPECT_EQ(frame.canvas.lastFrameStats().drawCalls, 1u);
  EXPECT_EQ(frame.canvas.lastFrameStats().vertices, 500 * 12u);
}

// Corner i of a shape with many corners: distinct whole points, exact as floats, on rows of
// 1,000 so that no two neighbours coincide.
Vec2f manyCorner(std::size_t i) {
  // Corner 999 is (999, 0) and corner 1000 is (0, 1). Coinciding neighbours would make a side of
  // no length, which draws nothing and would upset the counts of the polylines below.
  return {static_cast<float>(i % 1000), static_cast<float>(i / 1000)};
}

std::vector<Vec2f> manyCorners(std::size_t count) {
  std::vector<Vec2f> corners(count);
  for (std::size_t i = 0; i < count; ++i) corners[i] = manyCorner(i);
  return corners;
}

// The division rounds down, since a triangle is not split between batches; a batch full of
// triangles holds 3 * 349,525 = 1,048,575 vertices.
constexpr std::size_t FAN_TRIANGLES = Canvas::BATCH_CAPACITY / 3;  // 349,525 in a batch

struct LargePolygon {
  const char* name;
  std::size_t trianglesBefore;  // small triangles recorded first
  std::size_t corners;
  // Vertices in each draw call, in the order submitted. A polygon of n corners contributes 3 * (n
  // - 2) of them.
  std::vector<std::size_t> drawCallSizes;
};

class LargePolygons : public testing::TestWithParam<LargePolygon> {};

TEST_P(LargePolygons, AreDrawnWholeAndInOrderWithinTheirBatches) {
  const LargePolygon& c = GetParam();
  const std::vector<Vec2f> corners = manyCorners(c.corners);
  FrameRecorder frame;
  const auto vertices = frame.record([&] {
    setColor(200, 10, 60);
    for (std::size_t i = 0; i < c.trianglesBefore; ++i) triangle({0, 0}, {1, 0}, {0, 1});
    // Comes after the small triangles, so it moves the polygon alone. Both offsets are exact in
    // binary, which lets the fan be compared without a tolerance.
    translate(0.5f, 0.25f);
    polygon(corners);
  });
  EXPECT_EQ(drawCallSizes(frame.backend.frames().back()), c.drawCallSizes);
  // Must stop the test on a mismatch, as the loop below takes pointers into the vector at
  // positions worked out from this count.
  ASSERT_EQ(vertices.size(), 3 * (c.trianglesBefore + c.corners - 2));
  // The fan (p0, p_k+1, p_k+2) of every triangle k, counted rather than asserted one by one.
  const auto moved = [](Vec2f p) { return Vec2f{p.x + 0.5f, p.y + 0.25f}; };
  std::size_t wrong = 0;
  // The vertices of all draw calls are in one sequence, so k runs straight across the batch
  // borders, and a triangle lost, repeated or cut there shows as wrong from that point on.
  for (std::size_t k = 0; k + 2 < c.corners; ++k) {
    const Vertex* t = &vertices[3 * (c.trianglesBefore + k)];
    const bool right = samePoint(t[0], moved(corners[0])) &&
                       samePoint(t[1], moved(corners[k + 1])) &&
                       samePoint(t[2], moved(corners[k + 2])) && t[0].color == t[2].color &&
                       t[2].color == Color(200, 10, 60);
    if (!right) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
}

// Two corners more than triangles: FAN_TRIANGLES + 2 corners fill one batch exactly. In the last
// case the small triangle and the first FAN_TRIANGLES - 1 of the fan fill a batch, leaving 2 of
// its FAN_TRIANGLES + 1 triangles, or 6 vertices.
INSTANTIATE_TEST_SUITE_P(
    Canvas, LargePolygons,
    testing::Values(
        LargePolygon{"OneTriangleBelowABatch", 0, FAN_TRIANGLES + 1, {3 * FAN_TRIANGLES - 3}},
        LargePolygon{"ExactlyABatch", 0, FAN_TRIANGLES + 2, {3 * FAN_TRIANGLES}},
        LargePolygon{"OneTriangleAboveABatch", 0, FAN_TRIANGLES + 3, {3 * FAN_TRIANGLES, 3}},
        LargePolygon{"ThreeBatches", 0, 2 * FAN_TRIANGLES + 3,
                     {3 * FAN_TRIANGLES, 3 * FAN_TRIANGLES, 3}},
        // A polygon that fits a batch of its own goes there whole; a larger one fills the rest
        // of the current batch first.
        LargePolygon{"ABatchAfterATriangle", 1, FAN_TRIANGLES + 2, {3, 3 * FAN_TRIANGLES}},
        LargePolygon{"MoreThanABatchAfterATriangle", 1, FAN_TRIANGLES + 3,
                     {3 * FAN_TRIANGLES, 6}}),
    testsupport::ByName());

// Rounded down as well, to whole lines of 6 vertices. A batch full of lines ends at 1,048,572
// vertices, slightly earlier than one full of triangles.
constexpr std::size_t LINES_PER_BATCH = Canvas::BATCH_CAPACITY / 6;  // 174,762 in a batch

struct LongPolyline {
  const char* name;
  std::size_t points;
  bool closed;
  std::vector<std::size_t> drawCallSizes;
};

class LongPolylines : public testing::TestWithParam<LongPolyline> {};

TEST_P(LongPolylines, AreEveryOneOfTheirLinesWhole) {
  const LongPolyline& c = GetParam();
  const std::vector<Vec2f> points = manyCorners(c.points);
  FrameRecorder frame;
  const auto vertices = frame.record([&] { polyline(points, c.closed); });
  // Checked before the backend is cleared, because it reads the last recorded frame.
  EXPECT_EQ(drawCallSizes(frame.backend.frames().back()), c.drawCallSizes);
  frame.backend.clear();
  // The same sides drawn one by one serve as the expected result, with the closing side last
  // because the polyline is compared with them in order.
  const auto lines = frame.record([&] {
    for (std::size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i]);
    if (c.closed) line(points.back(), points.front());
  });
  // std::equal is given only the start of the second range and would read past its end if that
  // were shorter, so the sizes have to match first.
  ASSERT_EQ(vertices.size(), lines.size());
  EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), lines.begin(),
                         [](const Vertex& v, const Vertex& w) {
                           return v.x == w.x && v.y == w.y && v.color == w.color;
                         }));
}

// Open, n points are n - 1 lines; closed, they are n. So LINES_PER_BATCH + 1 points fill a batch
// exactly when open, and when closed spill one line of 6 vertices into a second draw call.
INSTANTIATE_TEST_SUITE_P(
    Canvas, LongPolylines,
    testing::Values(
        LongPolyline{"OneLineBelowABatch", LINES_PER_BATCH, false, {6 * LINES_PER_BATCH - 6}},
        LongPolyline{"ExactlyABatch", LINES_PER_BATCH + 1, false, {6 * LINES_PER_BATCH}},
        LongPolyline{"OneLineAboveABatch", LINES_PER_BATCH + 2, false,
                     {6 * LINES_PER_BATCH, 6}},
        LongPolyline{"ClosedExactlyABatch", LINES_PER_BATCH, true, {6 * LINES_PER_BATCH}},
        LongPolyline{"ClosedOneLineAboveABatch", LINES_PER_BATCH + 1, true,
                     {6 * LINES_PER_BATCH, 6}}),
    testsupport::ByName());

}  // namespace
}  // namespace platform
