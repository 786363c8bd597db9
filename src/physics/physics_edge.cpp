// The static chain: two one-sided Box2D chains, one each way, so that it holds from both sides.
#include "ballpit/physics/physics_edge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "value_checks.h"

using platform::Vec2f;

namespace {

constexpr Caller EDGE_SETUP{"PhysicsEdge", "setup"};

void refuseChain(const std::string& why) { logRefusal(EDGE_SETUP, why); }

// A Box2D chain collides only on one side of its segments.
void makeChain(b2ChainShape& chain, std::span<const b2Vec2> vertices, bool loop) {
  const auto count = static_cast<int32>(vertices.size());
  if (loop) {
    chain.CreateLoop(vertices.data(), count);
  } else {
    // The ghost vertices carry each end straight on, so nothing catches there.
    const b2Vec2 before = 2 * vertices.front() - vertices[1];
    const b2Vec2 after = 2 * vertices.back() - vertices[vertices.size() - 2];
    chain.CreateChain(vertices.data(), count, before, after);
  }
}

}  // namespace

void PhysicsEdge::setup(PhysicsWorld& physics, std::span<const Vec2f> pointsPx, bool loop) {
  b2World* world = initialisedWorld(EDGE_SETUP, physics);
  if (world == nullptr) return;
  const std::size_t n = pointsPx.size();
  const std::size_t fewest = loop ? 3 : 2;
  if (n < fewest) {
    refuseChain("needs at least " + std::to_string(fewest) + " points, not " + std::to_string(n));
    return;
  }
  std::vector<b2Vec2> vertices;
  vertices.reserve(n);
  for (const Vec2f p : pointsPx) {
    vertices.push_back(pixelsToMetres(p));
    if (!isWorkablePoint(EDGE_SETUP, vertices.back(), "point")) return;
  }
  for (std::size_t i = 0; i + 1 < n + (loop ? 1 : 0); ++i) {
    const std::size_t j = (i + 1) % n;
    const std::string pair =
        "points " + std::to_string(std::min(i, j)) + " and " + std::to_string(std::max(i, j));
    // Box2D's own test, on the very values it gets: longer than the linear slop.
    const float apartSquared = b2DistanceSquared(vertices[i], vertices[j]);
    if (!(apartSquared > SMALLEST_SIZE_M * SMALLEST_SIZE_M)) {
      refuseChain(pair + " are too close together");
      return;
    }
    if (apartSquared > LARGEST_SIZE_M * LARGEST_SIZE_M) {
      refuseChain(pair + " are too far apart");
      return;
    }
  }

  // The same points the other way round give the other side.
  b2ChainShape forwards;
  makeChain(forwards, vertices, loop);
  std::reverse(vertices.begin(), vertices.end());
  b2ChainShape backwards;
  makeChain(backwards, vertices, loop);
  if (!createBody("PhysicsEdge", world, {0, 0}, {&forwards, &backwards}, true)) return;
  points.assign(pointsPx.begin(), pointsPx.end());
  closed = loop;
}

void PhysicsEdge::draw() {
  if (!pushBodyTransform()) return;
  platform::setColor(color);
  platform::polyline(points, closed);
  platform::popMatrix();
}
