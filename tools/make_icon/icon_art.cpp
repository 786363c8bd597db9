// The icon's picture, laid out on a 256-pixel grid and scaled to the size asked for.
#include "icon_art.h"

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"

namespace {

constexpr float GRID_PX = 256;

// Position and radius are in grid units and are multiplied by the scale in drawIcon; the other two
// fields are handed to the circle as they are.
struct Disc {
  float x;
  float y;
  float radius;
  int blueLevel;
  bool resting;
};

// The first two share a floor at y = 232 (176 + 56 and 200 + 32), inside the square's bottom edge
// at 248; the third ends at 118, in mid-air.
constexpr Disc DISCS[] = {
    {96, 176, 56, 60, true},
    {188, 200, 32, 230, false},
    {150, 78, 40, 140, false},
};

// Three rectangles leave out the corner squares, and a circle fills each corner. The circles also
// overlap the rectangles, so the shape looks even only in an opaque colour. Needs a current
// canvas, and a radius of at most half the side.
void drawRoundedSquare(float left, float top, float side, float cornerRadius) {
  platform::Canvas& canvas = *platform::currentCanvas();
  const float right = left + side;
  const float bottom = top + side;
  const float r = cornerRadius;
  const auto rectangle = [&canvas](float x0, float y0, float x1, float y1) {
    canvas.triangle({x0, y0}, {x1, y0}, {x1, y1});
    canvas.triangle({x0, y0}, {x1, y1}, {x0, y1});
  };
  rectangle(left + r, top, right - r, bottom);
  rectangle(left, top + r, left + r, bottom - r);
  rectangle(right - r, top + r, right, bottom - r);
  platform::circle(left + r, top + r, r);
  platform::circle(right - r, top + r, r);
  platform::circle(left + r, bottom - r, r);
  platform::circle(right - r, bottom - r, r);
}

}  // namespace

void drawIcon(int size) {
  const float scale = static_cast<float>(size) / GRID_PX;
  platform::setColor(0, 0, 0);
  drawRoundedSquare(8 * scale, 8 * scale, 240 * scale, 48 * scale);

  // Bodies only to be drawn: the world is never stepped.
  PhysicsWorld world;
  world.init();
  for (const Disc& disc : DISCS) {
    PhysicsCircle circle;
    circle.setPhysics(1, 0.9f, 1);
    circle.setup(world.getWorld(), disc.x * scale, disc.y * scale, disc.radius * scale);
    circle.blueLevel = disc.blueLevel;
    circle.body->SetAwake(!disc.resting);
    circle.draw();
  }
}
