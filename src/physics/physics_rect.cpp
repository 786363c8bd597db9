// The box shape: its set-up from the material settings and its drawing.
#include "ballpit/physics/physics_rect.h"

#include <array>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/log.h"

void PhysicsRect::setup(b2World* world, float xPx, float yPx, float widthPx, float heightPx) {
  if (world == nullptr) {
    platform::log(platform::LogLevel::Notice, "PhysicsRect :: setup : - must have a valid world -");
    return;
  }
  // Also false for NaN.
  if (!(widthPx > 0 && heightPx > 0)) {
    platform::log(platform::LogLevel::Error,
                  "PhysicsRect :: setup : - width and height must be above 0 -");
    return;
  }
  b2PolygonShape shape;
  shape.SetAsBox(pixelsToMetres(widthPx) / 2, pixelsToMetres(heightPx) / 2);
  width = widthPx;
  height = heightPx;
  createBody(world, {pixelsToMetres(xPx), pixelsToMetres(yPx)}, shape);
}

void PhysicsRect::draw() {
  const float x = width / 2;
  const float y = height / 2;
  const std::array<platform::Vec2f, 4> corners{{{-x, -y}, {x, -y}, {x, y}, {-x, y}}};
  drawFilled(corners, color);
}
