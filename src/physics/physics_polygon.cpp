// The convex polygon shape: its corners checked as Box2D needs them, then its body.
#include "ballpit/physics/physics_polygon.h"

#include <cmath>
#include <string>

#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/log.h"
#include "value_checks.h"

using platform::Vec2f;

namespace {

constexpr Caller POLYGON_SETUP{"PhysicsPolygon", "setup"};

void refuseCorners(const std::string& why) { logRefusal(POLYGON_SETUP, why); }

// Each coordinate becomes metres in float first, as Box2D will get it, and only the subtraction is
// in double, so the size checks see the distances Box2D sees.
double distanceM(Vec2f a, Vec2f b) {
  return std::hypot(static_cast<double>(pixelsToMetres(a.x)) - pixelsToMetres(b.x),
                    static_cast<double>(pixelsToMetres(a.y)) - pixelsToMetres(b.y));
}

// Twice the signed area of the triangle o, a, b, in square pixels: (0,0), (1,0), (0,1) gives 1,
// and swapping a and b gives -1.
double cross(Vec2f o, Vec2f a, Vec2f b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Every corner turns the same way, none is straight, and the outline goes round once.
bool isConvex(std::span<const Vec2f> points) {
  const std::size_t n = points.size();
  double sign = 0;
  // The sum of the turning angles tells one lap from several: a square gives four quarter turns, 2
  // pi, while a five-pointed star drawn in one stroke turns the same way throughout but sums to 4
  // pi.
  double turned = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2f a = points[i];
    const Vec2f b = points[(i + 1) % n];
    const Vec2f c = points[(i + 2) % n];
    const double turn = cross(a, b, c);
    // With sign still 0 the first corner passes whichever way it turns, so both windings are
    // accepted; each later corner must match it.
    if (turn == 0 || turn * sign < 0) return false;
    sign = turn;
    const double dot = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.x) - b.x) +
                       (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.y) - b.y);
    turned += std::atan2(std::abs(turn), dot);
  }
  return std::abs(turned - 2 * static_cast<double>(platform::PI)) < 1e-3;
}

// The first corner that lies closer to the line through its two neighbours than the smallest
// size, or the count when none does. Box2D's hull would drop such a corner, or find the area
// too small, from float rounding alone.
std::size_t firstThinCorner(std::span<const Vec2f> points) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2f before = points[(i + n - 1) % n];
    const Vec2f after = points[(i + 1) % n];
    const double chordM = distanceM(before, after);
    // Twice the triangle's area over its base is its height. The chord is not 0 here, because
    // setup has already refused corners that lie too close together.
    const double heightM =
        std::abs(cross(before, after, points[i])) / (PIXELS_PER_METRE * PIXELS_PER_METRE) / chordM;
    if (!(heightM >= SMALLEST_SIZE_M)) return i;
  }
  return n;
}

// The centroid of the polygon's area.
Vec2f centroid(std::span<const Vec2f> points) {
  // Holds twice the signed area, hence the 3 rather than 6 in the divisor. The square (0,0),
  // (2,0), (2,2), (0,2) sums to area 8 and x 24, giving 24 / 24 = 1. Reversed winding flips both
  // signs, which cancel.
  double area = 0;
  double x = 0;
  double y = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2f a = points[i];
    const Vec2f b = points[(i + 1) % points.size()];
    const double w = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    area += w;
    x += (static_cast<double>(a.x) + b.x) * w;
    y += (static_cast<double>(a.y) + b.y) * w;
  }
  return {static_cast<float>(x / (3 * area)), static_cast<float>(y / (3 * area))};
}

}  // namespace

// The order of the checks matters: the count bounds the fixed vertex array, the spacing keeps
// firstThinCorner from dividing by 0, and convexity gives centroid an area to divide by.
void PhysicsPolygon::setup(PhysicsWorld& physics, std::span<const Vec2f> pointsPx) {
  b2World* world = initialisedWorld(POLYGON_SETUP, physics);
  if (world == nullptr) return;
  const std::size_t n = pointsPx.size();
  if (n < 3 || n > b2_maxPolygonVertices) {
    refuseCorners("needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points, not " +
           std::to_string(n));
    return;
  }
  for (const Vec2f p : pointsPx) {
    if (!isWorkablePoint(POLYGON_SETUP, pixelsToMetres(p), "point")) return;
  }
  // Compares all pairs, not just neighbours, since corners further round the outline can also
  // coincide or lie too far apart.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const double apartM = distanceM(pointsPx[i], pointsPx[j]);
      const std::string pair = "points " + std::to_string(i) + " and " + std::to_string(j);
      if (apartM < SMALLEST_SIZE_M) {
        refuseCorners(pair + " are too close together");
        return;
      }
      if (apartM > LARGEST_SIZE_M) {
        refuseCorners(pair + " are too far apart");
        return;
      }
    }
  }
  // Box2D would take the hull of a concave outline, so the body would no longer match the drawn
  // corners.
  if (!isConvex(pointsPx)) {
    refuseCorners("points are not convex");
    return;
  }
  if (const std::size_t thin = firstThinCorner(pointsPx); thin < n) {
    refuseCorners("point " + std::to_string(thin) + " is too close to the line through its neighbours");
    return;
  }

  const Vec2f centre = centroid(pointsPx);
  std::vector<Vec2f> local;
  local.reserve(n);
  b2Vec2 vertices[b2_maxPolygonVertices];
  for (std::size_t i = 0; i < n; ++i) {
    // Corners are kept relative to the centroid, where the body is placed, so its origin is its
    // centre of area.
    local.push_back(pointsPx[i] - centre);
    vertices[i] = pixelsToMetres(local.back());
  }
  b2PolygonShape shape;
  shape.Set(vertices, static_cast<int32>(n));
  // The old corners are replaced only once the body is made, so a refused setup leaves them as
  // they were.
  if (createBody("PhysicsPolygon", world, pixelsToMetres(centre), {&shape})) {
    corners = std::move(local);
  }
}

void PhysicsPolygon::draw() { drawFilled(corners, color); }
