// Lines of any width on the canvas: the width as part of the style, quads snapped to the device
// grid at every content scale, joins that close corners without reaching past the miter limit,
// outlines on the shapes' own edges, and long wide polylines split only between their pieces.
#include "ballpit/platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"
#include "draw_support.h"
#include "param_names.h"

namespace platform {
namespace {

using testsupport::FrameRecorder;
using testsupport::sameVertices;
using testsupport::drawCallSizes;
using testsupport::DeviceBox;
using testsupport::deviceBox;

TEST(LineWidth, IsPartOfTheStyleAndCarriesOverToTheNextFrame) {
  FrameRecorder frame;
  EXPECT_EQ(frame.canvas.lineWidth(), 1.0f);
  frame.record([&] {
    setLineWidth(3);
    EXPECT_EQ(getLineWidth(), 3.0f);
    pushStyle();
    setLineWidth(8);
    EXPECT_EQ(getLineWidth(), 8.0f);
    popStyle();
    EXPECT_EQ(getLineWidth(), 3.0f);
  });
  frame.record([&] { EXPECT_EQ(getLineWidth(), 3.0f); });
  EXPECT_EQ(getLineWidth(), 1.0f) << "without a canvas";
}

TEST(LineWidth, BelowOneAndNaNAreOneAndBeyondTheWidestTheWidest) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float given;
    float taken;
  };
  const Case cases[] = {{2.5f, 2.5f},
                        {1, 1},
                        {0.5f, 1},
                        {0, 1},
                        {-3, 1},
                        {-inf, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 1},
                        {Canvas::MAX_LINE_WIDTH, Canvas::MAX_LINE_WIDTH},
                        {1e30f, Canvas::MAX_LINE_WIDTH},
                        {inf, Canvas::MAX_LINE_WIDTH}};
  RecordingBackend backend;
  Canvas canvas(backend);
  for (const Case& c : cases) {
    canvas.setLineWidth(c.given);
    EXPECT_EQ(canvas.lineWidth(), c.taken) << c.given;
  }
}

TEST(LineWidth, OneOrLessDrawsTheLinesOfWidthOneVertexForVertex) {
  const std::array<Vec2f, 4> path{{{10, 10}, {50, 12}, {47, 60}, {12, 40}}};
  const auto draw = [&] {
    line({3, 4}, {90, 70});
    polyline(path, false);
    polyline(path, true);
  };
  FrameRecorder frame;
  const auto plain = frame.record(draw);
  for (const float width : {1.0f, 0.25f, 0.0f}) {
    const auto again = frame.record([&] {
      setLineWidth(5);
      setLineWidth(width);
      draw();
    });
    EXPECT_TRUE(sameVertices(again, plain)) << width;
  }
}

struct WideLine {
  const char* name;
  float contentScale;
  float width;
};

class WideLines : public testing::TestWithParam<WideLine> {};

TEST_P(WideLines, AlongARowOrAColumnCoverWholeDevicePixelsCentredOnTheThinLine) {
  const WideLine& c = GetParam();
  const float s = c.contentScale;
  RecordingBackend backend;
  Canvas canvas(backend);
  setCurrentCanvas(&canvas);
  canvas.beginFrame(
      {static_cast<int>(1024 * s), static_cast<int>(768 * s), 1024, 768, Color(0, 0, 0), s});
  line({10, 20}, {110, 20});
  setLineWidth(c.width);
  line({10, 20}, {110, 20});
  // Turned a quarter, the line runs down a column; the width stays.
  translate(300, 40);
  rotate(90);
  line({0, 0}, {50, 0});
  canvas.endFrame();
  setCurrentCanvas(nullptr);
  const auto vertices = RecordingBackend::allVertices(backend.frames().back());
  ASSERT_EQ(vertices.size(), 18u);
  const int thin = fontBlockPixels(s);
  const int wide = fontBlockPixels(c.width * s);

  constexpr float GRID = 1e-3f;
  const DeviceBox thinRow = deviceBox(std::span(vertices).first(6), s);
  const DeviceBox row = deviceBox(std::span(vertices).subspan(6, 6), s);
  const DeviceBox column = deviceBox(std::span(vertices).subspan(12), s);
  // The sides on the grid; the ends, as the thin line's, may lie on pixel centres.
  for (const float edge : {row.top, row.bottom, column.left, column.right}) {
    EXPECT_NEAR(edge, std::round(edge), GRID);
  }
  EXPECT_NEAR(row.bottom - row.top, static_cast<float>(wide), GRID);
  EXPECT_NEAR(column.right - column.left, static_cast<float>(wide), GRID);
  // The thin line's rows in the middle, or half a device pixel below the middle.
  const float shift = (row.top + row.bottom) / 2 - (thinRow.top + thinRow.bottom) / 2;
  EXPECT_NEAR(shift, (wide - thin) % 2 == 0 ? 0 : -0.5f, GRID);
  EXPECT_NEAR(thinRow.top, std::round(20 * s), GRID);
  EXPECT_NEAR(column.left - std::round(300 * s), row.top - thinRow.top, GRID);
  // As long as the thin line: square ends at the same places.
  EXPECT_NEAR(row.left, thinRow.left + shift, GRID);
  EXPECT_NEAR(row.right, thinRow.right + shift, GRID);
}

INSTANTIATE_TEST_SUITE_P(Scales, WideLines,
                         testing::Values(WideLine{"Width3", 1, 3}, WideLine{"Width2", 1, 2},
                                         WideLine{"Width2_4", 1, 2.4f},
                                         WideLine{"Width3AtScale1_25", 1.25f, 3},
                                         WideLine{"Width3AtScale1_5", 1.5f, 3},
                                         WideLine{"Width3AtScale2", 2, 3},
                                         WideLine{"Width1_2AtScale2", 2, 1.2f}),
                         testsupport::ByName());

TEST(LineWidth, IsNotScaledByTheTransform) {
  FrameRecorder frame;
  const auto vertices = frame.record([] {
    setLineWidth(3);
    scale(4, 0.25f);
    line({10, 80}, {30, 80});
  });
  ASSERT_EQ(vertices.size(), 6u);
  const DeviceBox box = deviceBox(vertices, 1);
  EXPECT_EQ(box.bottom - box.top, 3.0f);
  EXPECT_EQ(box.right - box.left, 80.0f);
}

// A bevel is one triangle, a miter two; a side is a quad.
struct Path {
  const char* name;
  std::vector<Vec2f> points;
  bool closed;
  std::size_t vertices;
};

class JoinedPaths : public testing::TestWithParam<Path> {};

TEST_P(JoinedPaths, AreTheirSidesWithAJoinAtEachCorner) {
  const Path& c = GetParam();
  FrameRecorder frame;
  const auto vertices = frame.record([&] {
    setLineWidth(5);
    polyline(c.points, c.closed);
  });
  EXPECT_EQ(vertices.size(), c.vertices);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, JoinedPaths,
    testing::Values(Path{"Straight", {{10, 10}, {50, 10}, {90, 10}}, false, 12},
                    Path{"RightAngle", {{10, 10}, {50, 10}, {50, 60}}, false, 6 + 6 + 6},
                    Path{"Acute", {{10, 10}, {200, 10}, {20, 60}}, false, 6 + 3 + 6},
                    Path{"StraightBack", {{10, 10}, {200, 10}, {20, 10}}, false, 12},
                    Path{"RepeatedPoint", {{10, 10}, {50, 10}, {50, 10}, {50, 60}}, false, 18},
                    Path{"ClosedSquare", {{10, 10}, {50, 10}, {50, 50}, {10, 50}}, true, 4 * 12},
                    Path{"ClosedRepeatingTheFirst",
                         {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}},
                         true,
                         4 * 12},
                    Path{"ClosedTwoPoints", {{10, 10}, {50, 10}}, true, 6},
                    Path{"OnePoint", {{10, 10}}, false, 0},
                    Path{"AllOnePoint", {{10, 10}, {10, 10}, {10, 10}}, true, 0}),
    testsupport::ByName());

double distanceToSegment(Vec2f p, Vec2f a, Vec2f b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Every turn from 1 to 179 degrees: mitred up to 120, bevelled beyond, and never farther from
// the path than the miter limit allows.
TEST(Joins, ReachNoFartherFromTheCornerThanTheMiterLimit) {
  constexpr float WIDTH = 7;  // odd, so the path runs through pixel centres
  constexpr double HALF = WIDTH / 2;
  FrameRecorder frame;
  for (int degrees = 1; degrees < 180; ++degrees) {
    SCOPED_TRACE(degrees);
    const double turn = degrees * std::numbers::pi / 180;
    const Vec2f corner{400, 300};
    const Vec2f end{corner.x + static_cast<float>(std::round(200 * std::cos(turn))),
                    corner.y + static_cast<float>(std::round(200 * std::sin(turn)))};
    const std::array<Vec2f, 3> path{{{200, 300}, corner, end}};
    const auto vertices = frame.record([&] {
      setLineWidth(WIDTH);
      polyline(path, false);
    });
    const double actualTurn = std::atan2(end.y - corner.y, end.x - corner.x);
    const bool mitred = 1 + std::cos(actualTurn) >= 2 / (Canvas::MITER_LIMIT * Canvas::MITER_LIMIT);
    EXPECT_EQ(vertices.size(), mitred ? 18u : 15u);
    double farthest = 0;
    for (const Vertex& v : vertices) {
      // The path as drawn lies half a pixel below and right of the given one.
      const Vec2f p{v.x - 0.5f, v.y - 0.5f};
      farthest = std::max(farthest, std::min(distanceToSegment(p, path[0], path[1]),
                                             distanceToSegment(p, path[1], path[2])));
    }
    EXPECT_LE(farthest, HALF * Canvas::MITER_LIMIT + 1e-3);
    EXPECT_GE(farthest, HALF - 1e-3);
  }
}

TEST(Outlines, CircleAndRectAreThePolygonOutlinesOfTheirFillsCorners) {
  FrameRecorder frame;
  for (const float width : {1.0f, 4.0f}) {
    SCOPED_TRACE(width);
    const auto shapes = frame.record([&] {
      setLineWidth(width);
      translate(100, 80);
      rotate(30);
      circleOutline(10, 5, 40);
      rectOutline(5, 6, 70, 30);
    });
    std::array<Vec2f, CIRCLE_SEGMENTS> rim;
    for (std::size_t i = 0; i < rim.size(); ++i) {
      rim[i] = {10 + 40 * unitCircle()[i].x, 5 + 40 * unitCircle()[i].y};
    }
    const std::array<Vec2f, 4> corners{{{5, 6}, {75, 6}, {75, 36}, {5, 36}}};
    const auto polygons = frame.record([&] {
      setLineWidth(width);
      translate(100, 80);
      rotate(30);
      polygonOutline(rim);
      polygonOutline(corners);
    });
    EXPECT_TRUE(sameVertices(shapes, polygons));
    // Every corner of a circle's rim and a rectangle is mitred.
    EXPECT_EQ(shapes.size(), 12 * (CIRCLE_SEGMENTS + 4u));
  }
  EXPECT_TRUE(frame.record([] { polygonOutline(std::array<Vec2f, 2>{{{1, 1}, {9, 9}}}); }).empty());
}

TEST(Outlines, AtWidthOneJoinTheirCornersWhereAPolylineDoesNot) {
  const std::array<Vec2f, 4> square{{{10, 10}, {50, 10}, {50, 50}, {10, 50}}};
  FrameRecorder frame;
  EXPECT_EQ(frame.record([&] { polyline(square, true); }).size(), 4 * 6u);
  EXPECT_EQ(frame.record([&] { polygonOutline(square); }).size(), 4 * 12u);
}

// Of a zig-zag of right angles: its first side alone, then each side with its mitred corner.
constexpr std::size_t FIRST_PIECE = 6;
constexpr std::size_t PIECE = 12;
constexpr std::size_t PIECES_AFTER_THE_FIRST = (Canvas::BATCH_CAPACITY - FIRST_PIECE) / PIECE;
constexpr std::size_t FULL_BATCH = FIRST_PIECE + PIECE * PIECES_AFTER_THE_FIRST;

struct LongPath {
  const char* name;
  std::size_t points;
  bool closed;
  std::vector<std::size_t> drawCallSizes;
};

class LongWidePolylines : public testing::TestWithParam<LongPath> {};

TEST_P(LongWidePolylines, AreSplitBetweenBatchesOnlyBetweenTheirPieces) {
  const LongPath& c = GetParam();
  std::vector<Vec2f> zigZag(c.points);
  for (std::size_t i = 0; i < zigZag.size(); ++i) {
    zigZag[i] = {static_cast<float>(i), static_cast<float>(i % 2)};
  }
  FrameRecorder frame;
  frame.record([&] {
    setLineWidth(3);
    polyline(zigZag, c.closed);
  });
  EXPECT_EQ(drawCallSizes(frame.backend.frames().back()), c.drawCallSizes);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, LongWidePolylines,
    testing::Values(
        LongPath{"ExactlyABatch", PIECES_AFTER_THE_FIRST + 2, false, {FULL_BATCH}},
        LongPath{"OnePieceAboveABatch", PIECES_AFTER_THE_FIRST + 3, false, {FULL_BATCH, PIECE}},
        // Closed: one more side with its corner, and the corner at the start alone. The zig-zag
        // closes back along its length, so both corners are bevelled: 9 vertices, which still
        // fit, and 3, which do not.
        LongPath{
            "ClosedOneSideAboveABatch", PIECES_AFTER_THE_FIRST + 2, true, {FULL_BATCH + 9, 3}}),
    testsupport::ByName());

}  // namespace
}  // namespace platform
