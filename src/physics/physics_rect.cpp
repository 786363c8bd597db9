// The box shape: its set-up from the material settings and its drawing.
#include "ballpit/physics/physics_rect.h"

#include <array>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/log.h"
#include "value_checks.h"

void PhysicsRect::setup(b2World* world, float xPx, float yPx, float widthPx, float heightPx) {
  if (world == nullptr) {
    platform::log(platform::LogLevel::Notice, "PhysicsRect :: setup : - must have a valid world -");
    return;
  }
  const Caller caller{"PhysicsRect", "setup"};
  const float widthM = pixelsToMetres(widthPx);
  const float heightM = pixelsToMetres(heightPx);
  if (!isWorkableSize(caller, widthM, "width") || !isWorkableSize(caller, heightM, "height")) {
    return;
  }
  b2PolygonShape shape;
  shape.SetAsBox(widthM / 2, heightM / 2);
  if (createBody("PhysicsRect", world, {pixelsToMetres(xPx), pixelsToMetres(yPx)}, {&shape})) {
    width = widthPx;
    height = heightPx;
  }
}

void PhysicsRect::draw() {
  const float x = width / 2;
  const float y = height / 2;
  const std::array<platform::Vec2f, 4> corners{{{-x, -y}, {x, -y}, {x, y}, {-x, y}}};
  drawFilled(corners, color);
}
