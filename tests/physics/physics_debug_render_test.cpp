// PhysicsDebugRender through the recording backend: scaled to pixels, caller's style kept.
#include "ballpit/physics/physics_debug_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/graphics.h"
#include "draw_support.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Color;

TEST(PhysicsDebugRenderTest, SolidCircleIsAHalfAlphaDiscScaledToPixels) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const auto vertices = frame.record([&] {
    platform::setColor(Color(1, 2, 3));
    render.DrawSolidCircle({1, 2}, 0.5f, {1, 0}, b2Color(1, 0, 0));
    EXPECT_EQ(platform::getColor(), Color(1, 2, 3));
    EXPECT_FALSE(frame.canvas.alphaBlending());
  });
  // The fill, then the outline and the axis as thin quads.
  ASSERT_GT(vertices.size(), 60u);
  expectDisc(vertices, 0, {30, 60}, 15, 0, Color(255, 0, 0, 128));
  for (std::size_t i = 60; i < vertices.size(); ++i) {
    EXPECT_EQ(vertices[i].color, Color(255, 0, 0, 255));
  }
}

TEST(PhysicsDebugRenderTest, SegmentIsTheCanvasLineBetweenItsEnds) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const auto vertices = frame.record([&] { render.DrawSegment({1, 1}, {3, 1}, b2Color(0, 1, 0)); });
  // The pixels of row 30 from column 30 up to 90.
  ASSERT_EQ(vertices.size(), 6u);
  for (const auto& v : vertices) {
    EXPECT_TRUE(v.x == 30.5f || v.x == 90.5f) << v.x;
    EXPECT_TRUE(v.y == 30 || v.y == 31) << v.y;
    EXPECT_EQ(v.color, Color(0, 255, 0));
  }
}

// The distance from p to the segment a-b, in pixels.
float distanceToSegment(platform::Vec2f p, platform::Vec2f a, platform::Vec2f b) {
  const platform::Vec2f ab = b - a;
  const platform::Vec2f ap = p - a;
  const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
  const platform::Vec2f d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// A line is one quad of six vertices that hugs the segment a-b: the pen covers the pixels
// below and to the right of the path, so no corner is more than half a pixel across and a
// half pixel down and right from it.
void expectLine(const std::vector<platform::Vertex>& vertices, std::size_t first, platform::Vec2f a,
                platform::Vec2f b, Color color) {
  ASSERT_GE(vertices.size(), first + 6);
  for (std::size_t k = 0; k < 6; ++k) {
    const platform::Vertex& v = vertices[first + k];
    EXPECT_LE(distanceToSegment({v.x, v.y}, a, b), 0.5f + std::sqrt(0.5f) + 1e-4f);
    EXPECT_EQ(v.color, color);
  }
}

// An outline is one line per side, and nothing after it.
void expectOutline(const std::vector<platform::Vertex>& vertices, std::size_t first,
                   const std::vector<platform::Vec2f>& cornersPx, Color color) {
  ASSERT_EQ(vertices.size(), first + 6 * cornersPx.size());
  for (std::size_t side = 0; side < cornersPx.size(); ++side) {
    SCOPED_TRACE(side);
    expectLine(vertices, first + 6 * side, cornersPx[side],
               cornersPx[(side + 1) % cornersPx.size()], color);
  }
}

TEST(PhysicsDebugRenderTest, PolygonIsItsOutlineAlone) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const b2Vec2 square[] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  const auto vertices = frame.record([&] { render.DrawPolygon(square, 4, b2Color(0, 0, 1)); });
  expectOutline(vertices, 0, {{30, 30}, {60, 30}, {60, 60}, {30, 60}}, Color(0, 0, 255));
}

TEST(PhysicsDebugRenderTest, SolidPolygonIsAHalfAlphaFanUnderItsOutline) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const b2Vec2 triangle[] = {{1, 1}, {3, 1}, {1, 2}};
  const auto vertices = frame.record([&] {
    platform::setColor(Color(9, 8, 7));
    render.DrawSolidPolygon(triangle, 3, b2Color(1, 1, 0));
    EXPECT_EQ(platform::getColor(), Color(9, 8, 7));
  });
  ASSERT_GE(vertices.size(), 3u);
  const platform::Vec2f corners[] = {{30, 30}, {90, 30}, {30, 60}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(vertices[k].x, corners[k].x);
    EXPECT_EQ(vertices[k].y, corners[k].y);
    EXPECT_EQ(vertices[k].color, Color(255, 255, 0, 128));
  }
  expectOutline(vertices, 3, {corners[0], corners[1], corners[2]}, Color(255, 255, 0));
}

// A transform is a red x axis and a green y axis, 0.4 m long, from its origin.
TEST(PhysicsDebugRenderTest, TransformDrawsBothAxesTurnedWithIt) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const b2Transform turned({2, 3}, b2Rot(platform::PI / 2));
  const auto vertices = frame.record([&] { render.DrawTransform(turned); });
  ASSERT_EQ(vertices.size(), 12u);
  // Turned a quarter, x points down the screen and y to the left.
  expectLine(vertices, 0, {60, 90}, {60, 102}, Color(255, 0, 0));
  expectLine(vertices, 6, {60, 90}, {48, 90}, Color(0, 255, 0));
}

TEST(PhysicsDebugRenderTest, PointIsADiscOfItsSizeInPixels) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const auto vertices = frame.record([&] { render.DrawPoint({4, 5}, 8, b2Color(1, 0, 1)); });
  ASSERT_EQ(vertices.size(), 60u);
  expectDisc(vertices, 0, {120, 150}, 4, 0, Color(255, 0, 255));
}

TEST(PhysicsDebugRenderTest, WorldDebugDrawPaintsTheBoundsAndACircle) {
  PhysicsWorld world;
  makeWorld(world);
  world.createBounds(0, 0, 1024, 768);
  PhysicsCircle circle = dropCircle(world, 300, 150, 30);
  FrameRecorder frame;
  const auto vertices = frame.record([&] { world.getWorld()->DebugDraw(); });
  // Four edges of one quad each, and the circle's fill, outline and axis.
  EXPECT_GT(vertices.size(), 4 * 6 + 60u);
  bool sawCentre = false;
  for (const auto& v : vertices) sawCentre |= (v.x == 300 && v.y == 150);
  EXPECT_TRUE(sawCentre);
}

}  // namespace
