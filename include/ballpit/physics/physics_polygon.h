// A convex polygon shape: one Box2D body with one polygon fixture, drawn filled in its colour.
#pragma once

#include <span>
#include <vector>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"

class PhysicsWorld;

/// A convex polygon of 3 to 8 corners. Copies draw the same body with the same corners and
/// colour.
class PhysicsPolygon : public PhysicsShape {
 public:
  /// Makes a body at the centroid of `pointsPx` (window pixels, in order round the polygon,
  /// either way) with one polygon fixture of those corners, from the material settings:
  /// dynamic, or static when `density` is exactly 0. In a world before its `init` it logs
  /// "PhysicsPolygon :: setup : - must have a valid world -" at Notice and makes nothing.
  /// Corners Box2D cannot take log one Error that names the problem and make nothing:
  ///   "PhysicsPolygon :: setup : - needs 3 to 8 points, not N -",
  ///   "PhysicsPolygon :: setup : - point must be finite and within 3e+13 px of the origin -",
  ///   "PhysicsPolygon :: setup : - points I and J are too close together -" (closer than
  ///   SMALLEST_SIZE_M, 0.15 px) or "- ... are too far apart -" (above LARGEST_SIZE_M),
  ///   "PhysicsPolygon :: setup : - points are not convex -" (a corner turns the other way,
  ///   three corners lie on a line, or the outline crosses itself),
  ///   "PhysicsPolygon :: setup : - point I is too close to the line through its neighbours -"
  ///   (within SMALLEST_SIZE_M of it: Box2D's hull, in single precision, could lose it).
  /// Material and body settings out of range (physics_limits.h) and a world inside a step are
  /// refused at Error too.
  /// A second call makes a second body and leaves the first in the world.
  void setup(PhysicsWorld& world, std::span<const platform::Vec2f> pointsPx);
  /// Paints the polygon at the body's position and angle in `color`, with a white overlay at
  /// alpha 100 while the body sleeps. Without a body it logs "- body is not defined -" at
  /// Error and draws nothing.
  void draw() override;

  /// The corners in pixels about the body's origin (the centroid), as given; empty until a
  /// `setup` that made a body.
  std::vector<platform::Vec2f> corners;
  /// The fill; opaque white unless set.
  platform::Color color;
};
