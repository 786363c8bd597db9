// A real physics world for tests: set-up, dropped circles and fixed stepping.
#pragma once

#include <cmath>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"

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

}  // namespace testsupport
