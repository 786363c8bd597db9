// The box shape: its set-up from the material settings and its drawing.
#include "ballpit/physics/physics_rect.h"

#include <array>

#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "value_checks.h"

// Builds a box body from pixel measures and draws it as four corners around its own origin. Both
// sides are tested in metres before a body is made, and draw reads the pixel size that setup
// stores only after createBody succeeds.
void PhysicsRect::setup(PhysicsWorld& physics, float xPx, float yPx, float widthPx,
                        float heightPx) {
  const Caller caller{"PhysicsRect", "setup"};
  b2World* world = initialisedWorld(caller, physics);
  if (world == nullptr) return;
  const float widthM = pixelsToMetres(widthPx);
  const float heightM = pixelsToMetres(heightPx);
  if (!isWorkableSize(caller, widthM, "width") || !isWorkableSize(caller, heightM, "height")) {
    return;
  }
  b2PolygonShape shape;
  // SetAsBox takes half extents, so a box 2 m wide passes 1.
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
