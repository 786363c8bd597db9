// The examples' pictures, on a 64-pixel grid.
#include "example_art.h"

#include <array>
#include <cmath>

#include "ballpit/platform/geometry.h"
#include "ballpit/platform/graphics.h"

namespace {

using platform::Vec2f;

// Equals the size of 64 that example_art.h gives both pictures. Nothing here scales, so one cannot
// change without the other, and drawFace's radii and eye positions are literals that do not follow
// it.
constexpr float SIDE = 64;

// A band along the ring between two radii, from one angle to another (degrees, clockwise).
void arcBand(Vec2f centre, float inner, float outer, float fromDeg, float toDeg) {
  constexpr int STEPS = 12;
  for (int i = 0; i < STEPS; ++i) {
    // Step i's end angle is computed just as step i + 1's start angle is, so neighbouring quads
    // share an edge exactly and the band has no cracks.
    const float a0 = platform::degToRad(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / STEPS);
    const float a1 =
        platform::degToRad(fromDeg + (toDeg - fromDeg) * static_cast<float>(i + 1) / STEPS);
    // The corners run round the outline, out along a0 and back along a1; in another order the
    // sides would cross.
    const std::array<Vec2f, 4> quad{{
        {centre.x + inner * std::cos(a0), centre.y + inner * std::sin(a0)},
        {centre.x + outer * std::cos(a0), centre.y + outer * std::sin(a0)},
        {centre.x + outer * std::cos(a1), centre.y + outer * std::sin(a1)},
        {centre.x + inner * std::cos(a1), centre.y + inner * std::sin(a1)},
    }};
    platform::polygon(quad);
  }
}

}  // namespace

void drawCrate() {
  platform::setColor(176, 122, 64);
  platform::rect(0, 0, SIDE, SIDE);
  // The boards' seams.
  platform::setColor(140, 94, 46);
  for (const float y : {20.0f, 42.0f}) platform::rect(0, y, SIDE, 2);
  // The frame and the brace, in darker wood.
  platform::setColor(104, 66, 30);
  platform::rect(0, 0, SIDE, 7);
  platform::rect(0, SIDE - 7, SIDE, 7);
  platform::rect(0, 0, 7, SIDE);
  platform::rect(SIDE - 7, 0, 7, SIDE);
  const std::array<Vec2f, 4> brace{{{7, 14}, {14, 7}, {SIDE - 7, SIDE - 14}, {SIDE - 14, SIDE - 7}}};
  platform::polygon(brace);
  // A nail in each corner.
  platform::setColor(200, 200, 196);
  for (const float x : {3.5f, SIDE - 3.5f}) {
    for (const float y : {3.5f, SIDE - 3.5f}) platform::circle(x, y, 1.6f);
  }
}

void drawFace() {
  const Vec2f centre{SIDE / 2, SIDE / 2};
  platform::setColor(60, 40, 10);
  // The dark disc goes first: the yellow one, 2 pixels smaller in radius, leaves it showing as a
  // rim.
  platform::circle(centre.x, centre.y, 31);
  platform::setColor(250, 206, 60);
  platform::circle(centre.x, centre.y, 29);
  platform::setColor(60, 40, 10);
  platform::circle(22, 25, 4);
  platform::circle(42, 25, 4);
  // Angles grow clockwise from the right because y points down, so 25 to 155 passes through 90 at
  // the bottom and the band curves as a smile.
  arcBand({centre.x, centre.y + 2}, 13, 17, 25, 155);
}
