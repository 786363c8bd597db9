// Grabbing through a zoomed, turned camera: the pointer's world point, as the camera gives it,
// holds the shape drawn under the pointer.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "ballpit/physics/physics_drag.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/camera.h"
#include "draw_support.h"
#include "physics_support.h"

namespace {

using platform::Camera2D;
using platform::Vec2f;
using platform::Vertex;

// Whether `p` lies in one of the triangles (their shared diagonal included), in screen pixels.
bool covers(const std::vector<Vertex>& triangles, Vec2f p) {
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vertex* t = &triangles[i];
    float sides[3];
    for (std::size_t e = 0; e < 3; ++e) {
      const Vertex& a = t[e];
      const Vertex& b = t[(e + 1) % 3];
      sides[e] = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    }
    if ((sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) ||
        (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0)) {
      return true;
    }
  }
  return false;
}

Vec2f centreOf(const std::vector<Vertex>& vertices) {
  Vec2f sum;
  for (const Vertex& v : vertices) sum = sum + Vec2f{v.x, v.y};
  return sum * (1.0f / static_cast<float>(vertices.size()));
}

TEST(CameraGrab, HoldsTheShapeDrawnUnderThePointer) {
  PhysicsWorld world;
  testsupport::makeSandboxWorld(world, 0, 0, false);
  // Two boxes side by side, 20 px apart in the world: 40 px apart on screen at zoom 2.
  std::array<PhysicsRect, 2> boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i].setPhysics(1, 0, 0.5f);
    boxes[i].setup(world, 300 + 80 * static_cast<float>(i), 300, 60, 40);
  }
  const Camera2D camera{{340, 300}, {512, 384}, 2, 35};

  testsupport::FrameRecorder frame;
  std::array<std::vector<Vertex>, 2> drawn;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    drawn[i] = frame.record([&] {
      camera.begin();
      boxes[i].draw();
      camera.end();
    });
    ASSERT_EQ(drawn[i].size(), 6u) << "one rectangle, awake";
  }

  // The drawn boxes' centres, and points most of the way from each centre to its corners.
  std::vector<Vec2f> pointers;
  for (const std::vector<Vertex>& box : drawn) {
    const Vec2f centre = centreOf(box);
    pointers.push_back(centre);
    for (const std::size_t corner : {0u, 1u, 2u, 5u}) {
      const Vec2f toCorner = Vec2f{box[corner].x, box[corner].y} - centre;
      pointers.push_back(centre + toCorner * 0.9f);
    }
  }
  // Between the two, and beyond the right one: over nothing drawn.
  const Vec2f between = (centreOf(drawn[0]) + centreOf(drawn[1])) * 0.5f;
  pointers.push_back(between);
  pointers.push_back(centreOf(drawn[1]) * 2.0f - between);

  int held = 0;
  for (const Vec2f pointer : pointers) {
    SCOPED_TRACE(testing::Message() << "pointer at " << pointer.x << ", " << pointer.y);
    b2Body* under = nullptr;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (covers(drawn[i], pointer)) under = boxes[i].body;
    }
    PhysicsDrag drag;
    EXPECT_EQ(drag.grab(world, camera.screenToWorld(pointer)), under != nullptr);
    EXPECT_EQ(drag.getBody(), under);
    if (under != nullptr) ++held;
  }
  EXPECT_EQ(held, 10) << "each box, at its centre and near each corner";

  // The pointer taken for a world point as it is would miss: the camera's map is what finds it.
  PhysicsDrag unmapped;
  unmapped.grab(world, centreOf(drawn[1]));
  EXPECT_NE(unmapped.getBody(), boxes[1].body);
}

}  // namespace
