// A real physics world for tests: set-up, dropped circles and fixed stepping.
#pragma once

#include <cmath>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/geometry.h"

namespace testsupport {

/// Initialises `world` and sets its gravity in m/s².
inline void makeWorld(PhysicsWorld& world, float gx = 0, float gy = 5) {
  world.init();
  world.setGravity(gx, gy);
}

/// A circle of `radiusPx` at (xPx, yPx), friction 1 (density 0 makes it static).
inline PhysicsCircle dropCircle(PhysicsWorld& world, float xPx, float yPx, float radiusPx,
                                float density = 1, float bounce = 0.9f) {
  PhysicsCircle circle;
  circle.setPhysics(density, bounce, 1);
  circle.setup(world.getWorld(), xPx, yPx, radiusPx);
  return circle;
}

/// Steps the world for `seconds` of simulated time at its current rate.
inline void stepSeconds(PhysicsWorld& world, float seconds) {
  const int steps = static_cast<int>(std::lround(seconds * world.fps));
  for (int i = 0; i < steps; ++i) world.update();
}

inline int bodyCount(PhysicsWorld& world) { return world.getWorld()->GetBodyCount(); }

/// The sandbox's world: gravity (gx, gy) m/s², 30 steps a second, 40 velocity and 20 position
/// iterations, and with `walls` the four walls along a 1024 x 768 window.
inline void makeSandboxWorld(PhysicsWorld& world, float gx = 0, float gy = 10, bool walls = true) {
  makeWorld(world, gx, gy);
  world.setFps(30);
  if (walls) world.createBounds(0, 0, 1024, 768);
}

/// The distance between two points, in their units.
inline float distance(platform::Vec2f a, platform::Vec2f b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace testsupport
