// A static chain of segments (terrain, ramps, containers), drawn as lines.
#pragma once

#include <span>
#include <vector>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"

class PhysicsWorld;

/// A static body whose fixtures follow a line through its points. Bodies collide with it from
/// either side, and slide across the joints between its segments without catching on them.
/// Its material is that of the settings (density is ignored: it is always static). Copies draw
/// the same body with the same points and colour.
class PhysicsEdge : public PhysicsShape {
 public:
  /// Makes a static body at the origin whose segments join the points (window pixels) in
  /// order, and the last back to the first when `loop` is set. In a world before its `init` it
  /// logs "PhysicsEdge :: setup : - must have a valid world -" at Notice and makes nothing. Points
  /// Box2D cannot take log one Error that names the problem and make nothing:
  ///   "PhysicsEdge :: setup : - needs at least 2 points, not N -" (3 for a loop),
  ///   "PhysicsEdge :: setup : - point must be finite and within 3e+13 px of the origin -",
  ///   "PhysicsEdge :: setup : - points I and J are too close together -" (neighbours not
  ///   farther apart than SMALLEST_SIZE_M, 0.15 px, Box2D's linear slop) or "- ... are too far
  ///   apart -" (above LARGEST_SIZE_M).
  /// Friction and bounce out of range (physics_limits.h) and a world inside a step are
  /// refused at Error too.
  /// A second call makes a second body and leaves the first in the world.
  void setup(PhysicsWorld& world, std::span<const platform::Vec2f> pointsPx, bool loop = false);
  /// Lines through the points at the body's position and angle, in `color` and the current
  /// line width (one pixel unless set).
  /// Without a body it logs "- body is not defined -" at Error and draws nothing.
  void draw() override;

  /// The points in pixels, as given; empty until a `setup` that made a body.
  std::vector<platform::Vec2f> points;
  bool closed = false;
  /// The lines' colour; opaque white unless set.
  platform::Color color;
};
