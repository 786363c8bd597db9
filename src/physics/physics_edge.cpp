// The static chain: two one-sided Box2D chains, one each way, so that it holds from both sides.
#include "ballpit/physics/physics_edge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"

using platform::Vec2f;

namespace {

void refuse(const std::string& why) {
  platform::log(platform::LogLevel::Error, "PhysicsEdge :: setup : - " + why + " -");
}

// A Box2D chain collides only on one side of its segments; the same points the other way
// round give the other side.
void addChain(b2Body* body, b2FixtureDef& fixtureDef, std::span<const b2Vec2> vertices,
              bool loop) {
  b2ChainShape chain;
  const auto count = static_cast<int32>(vertices.size());
  if (loop) {
    chain.CreateLoop(vertices.data(), count);
  } else {
    // The ghost vertices carry each end straight on, so nothing catches there.
    const b2Vec2 before = 2 * vertices.front() - vertices[1];
    const b2Vec2 after = 2 * vertices.back() - vertices[vertices.size() - 2];
    chain.CreateChain(vertices.data(), count, before, after);
  }
  fixtureDef.shape = &chain;
  body->CreateFixture(&fixtureDef);
  fixtureDef.shape = nullptr;
}

}  // namespace

void PhysicsEdge::setup(b2World* world, std::span<const Vec2f> pointsPx, bool loop) {
  if (world == nullptr) {
    platform::log(platform::LogLevel::Notice, "PhysicsEdge :: setup : - must have a valid world -");
    return;
  }
  const std::size_t n = pointsPx.size();
  const std::size_t fewest = loop ? 3 : 2;
  if (n < fewest) {
    refuse("needs at least " + std::to_string(fewest) + " points, not " + std::to_string(n));
    return;
  }
  std::vector<b2Vec2> vertices;
  vertices.reserve(n);
  for (const Vec2f p : pointsPx) vertices.push_back(pixelsToMetres(p));
  for (std::size_t i = 0; i + 1 < n + (loop ? 1 : 0); ++i) {
    const std::size_t j = (i + 1) % n;
    if (b2Distance(vertices[i], vertices[j]) < b2_linearSlop) {
      refuse("points " + std::to_string(std::min(i, j)) + " and " +
             std::to_string(std::max(i, j)) + " are too close together");
      return;
    }
  }
  if (world->IsLocked()) return;

  bodyDef.type = b2_staticBody;
  bodyDef.position.SetZero();
  body = world->CreateBody(&bodyDef);
  fixtureDef.density = 0;
  fixtureDef.friction = friction;
  fixtureDef.restitution = bounce;
  addChain(body, fixtureDef, vertices, loop);
  std::reverse(vertices.begin(), vertices.end());
  addChain(body, fixtureDef, vertices, loop);
  points.assign(pointsPx.begin(), pointsPx.end());
  closed = loop;
}

void PhysicsEdge::draw() {
  if (!isBody()) return;
  pushBodyTransform();
  platform::setColor(color);
  platform::polyline(points, closed);
  platform::popMatrix();
}
