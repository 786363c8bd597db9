// PhysicsDebugRender through the recording backend: scaled to pixels, caller's style kept.
#include "physics/physics_debug_render.h"

#include <gtest/gtest.h>

#include "physics/physics_world.h"
#include "physics_draw_support.h"
#include "physics_test_support.h"
#include "platform/graphics.h"

namespace {

using namespace physics_test;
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

TEST(PhysicsDebugRenderTest, SegmentIsAOnePixelQuadBetweenItsEnds) {
  PhysicsDebugRender render;
  FrameRecorder frame;
  const auto vertices = frame.record([&] { render.DrawSegment({1, 1}, {3, 1}, b2Color(0, 1, 0)); });
  ASSERT_EQ(vertices.size(), 6u);
  for (const auto& v : vertices) {
    EXPECT_TRUE(v.x == 30 || v.x == 90) << v.x;
    EXPECT_TRUE(v.y == 29.5f || v.y == 30.5f) << v.y;
    EXPECT_EQ(v.color, Color(0, 255, 0));
  }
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
