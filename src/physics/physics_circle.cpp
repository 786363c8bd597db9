// The circle shape: its set-up from the material settings and its drawing.
#include "ballpit/physics/physics_circle.h"

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "ballpit/platform/random.h"
#include "value_checks.h"

void PhysicsCircle::setup(b2World* world, float xPx, float yPx, float radiusPx) {
  const Caller caller{"PhysicsCircle", "setup"};
  // The colour comes first so that every call consumes exactly one random draw.
  blueLevel = static_cast<int>(platform::random(255));
  if (world == nullptr) {
    logRefusal(caller, "must have a valid world", platform::LogLevel::Notice);
    return;
  }

  b2CircleShape shape;
  shape.m_radius = pixelsToMetres(radiusPx);
  shape.m_p.Set(0, 0);
  if (!isWorkableSize(caller, shape.m_radius, "radius")) return;
  if (createBody("PhysicsCircle", world, {pixelsToMetres(xPx), pixelsToMetres(yPx)}, {&shape})) {
    radius = radiusPx;
  }
}

void PhysicsCircle::draw() {
  drawBodyOrImage(getColor(), {-radius, -radius}, {2 * radius, 2 * radius},
                  [this] { platform::circle(0, 0, radius); });
}

void PhysicsCircle::setColor(platform::Color color) { chosenColor_ = color; }

platform::Color PhysicsCircle::getColor() const {
  return chosenColor_.value_or(platform::Color(0, 255, blueLevel));
}
