// A disc shape: one Box2D body with one circle fixture, drawn green to cyan.
#pragma once

#include <optional>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/color.h"

/// A circle of `radius` pixels. Copies draw the same body with the same size and colour.
class PhysicsCircle : public PhysicsShape {
 public:
  /// Picks the colour (one random draw, always), then makes a body centred on (xPx, yPx)
  /// with one circle fixture of radius radiusPx, from the material settings: dynamic, or
  /// static when `density` is exactly 0. With a null world it logs
  /// "PhysicsCircle :: setup : - must have a valid world -" at Notice and makes nothing. A
  /// radius outside SMALLEST_SIZE_M to LARGEST_SIZE_M, any other value out of range
  /// (physics_limits.h) and a world inside a step are refused at Error; nothing is made and
  /// `radius` is kept.
  /// A second call makes a second body and leaves the first in the world.
  void setup(b2World* world, float xPx, float yPx, float radiusPx);
  /// Paints the disc at the body's position and angle, with a white overlay at alpha 100
  /// while the body sleeps. Without a body it logs "- body is not defined -" at Error and
  /// draws nothing.
  void draw() override;
  /// Draws the disc in `color` from now on instead of the random one; `setup` still makes its
  /// random draw and sets `blueLevel`, and keeps the colour chosen here.
  void setColor(platform::Color color);
  /// The colour `draw` paints: the one set, or (0, 255, blueLevel).
  platform::Color getColor() const;

  /// Radius of the disc in pixels; 0 until a `setup` that made a body.
  float radius = 0;
  /// Blue component of the colour, 0 to 255 (red is 0, green 255); 0 until `setup`.
  int blueLevel = 0;

 private:
  std::optional<platform::Color> chosenColor_;
};
