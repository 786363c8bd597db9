// A box shape: one Box2D body with one rectangular fixture, drawn filled in its colour.
#pragma once

#include <box2d/box2d.h>

#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/color.h"

class PhysicsWorld;

/// A rectangle of `width` x `height` pixels, centred on its body's origin. Copies draw the
/// same body with the same size and colour.
class PhysicsRect : public PhysicsShape {
 public:
  /// Makes a body centred on (xPx, yPx), axis-aligned, with one box fixture of widthPx x
  /// heightPx from the material settings: dynamic, or static when `density` is exactly 0.
  /// In a world before its `init` it logs "PhysicsRect :: setup : - must have a valid world -"
  /// at Notice and makes nothing; a side outside SMALLEST_SIZE_M to LARGEST_SIZE_M logs
  /// "PhysicsRect :: setup : - width must be from 0.15 to 300000 px -" (or height) at Error and
  /// makes nothing, as does any other value out of range (physics_limits.h) or a world inside
  /// a step.
  /// A second call makes a second body and leaves the first in the world.
  void setup(PhysicsWorld& world, float xPx, float yPx, float widthPx, float heightPx);
  /// Paints the rectangle at the body's position and angle in `color`, with a white overlay
  /// at alpha 100 while the body sleeps. Without a body it logs "- body is not defined -" at
  /// Error and draws nothing.
  void draw() override;

  /// Size in pixels; 0 until a `setup` that made a body.
  float width = 0;
  float height = 0;
  /// The fill; opaque white unless set.
  platform::Color color;
};
