// What one shape hears of the shapes it touches: the start and end of a touch, with where and
// how fast, and the strength of every hit the solver resolves.
#pragma once

#include <array>
#include <cstddef>

#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/event.h"
#include "ballpit/platform/geometry.h"

/// A touch between the shape that hears it and `other`, as it began (or ended).
struct PhysicsTouch {
  /// The shape touched; a copy over its body, with no `alive` set. Its body has gone when it
  /// was destroyed before the event was delivered.
  PhysicsShape other;
  /// Where the two meet, in window pixels: `pointCount` points, 0 to 2. None for a touch that
  /// ends, and none when either shape is a sensor, which Box2D gives no contact points.
  std::array<platform::Vec2f, 2> points{};
  std::size_t pointCount = 0;
  /// The unit normal of the touch, from the shape that hears it towards `other`; (0, 0) where
  /// there are no points.
  platform::Vec2f normal;
  /// How fast the two approached along the normal as they met, in pixels per second (positive
  /// when closing); 0 for a touch that ends.
  float approachSpeed = 0;
};

/// One contact's resolution in one step: how hard the solver pushed the two shapes apart.
struct PhysicsHit {
  /// The shape hit; a copy over its body, with no `alive` set.
  PhysicsShape other;
  /// The normal impulse the solver applied in the step, summed over the contact's points, in
  /// newton-seconds (kg·m/s): for a body of mass m meeting a wall at speed v with bounce e, the
  /// hit's impulse is about m·(1 + e)·v.
  float impulse = 0;
  /// The unit normal, from the shape that hears it towards `other`.
  platform::Vec2f normal;
  /// Where the two meet, in window pixels (the first of the contact's points).
  platform::Vec2f point;
};

/// The events one shape raises, shared by every copy of it (PhysicsShape::events). They are
/// delivered by PhysicsWorld::update after the step has ended and what was destroyed in it has
/// gone, so a subscriber may do anything there: destroy or make shapes and joints, move
/// bodies. A touch that ends outside a step (a body destroyed, the body's kind changed) is
/// delivered by the next `update`. What the world has not delivered when `init` makes it again
/// (from a subscriber too) is dropped. The sender is the PhysicsWorld.
struct PhysicsShapeEvents {
  /// Raised once when the shape begins to touch another.
  platform::Event<PhysicsTouch> touchStartEvents;
  /// Raised once when that touch ends.
  platform::Event<PhysicsTouch> touchEndEvents;
  /// Raised after every step for each contact of the shape that the solver pushed apart with
  /// a positive impulse: resting contacts too, while their bodies are awake.
  platform::Event<PhysicsHit> hitEvents;
};

/// The first shape along a ray, or one of the shapes along it.
struct PhysicsRayHit {
  PhysicsShape shape;
  /// Where the ray enters the shape, in window pixels.
  platform::Vec2f point;
  /// The shape's outward unit normal there.
  platform::Vec2f normal;
  /// How far along the ray, from 0 at its start to 1 at its end.
  float fraction = 0;
};
