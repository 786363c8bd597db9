// Everything a call could change in a Box2D world, for tests that a refused call changes
// nothing.
#pragma once

#include <ostream>
#include <vector>

#include <box2d/box2d.h>

namespace testsupport {

// Copies a world's bodies, joint count and gravity into plain values, so that snapshots taken
// before and after a call can be compared with ==. snapshotOf walks the world's body list, and
// PrintTo lets GoogleTest show a mismatch.
struct BodySnapshot {
  b2Vec2 position;
  float angle;
  b2Vec2 velocity;
  float spin;
  bool awake;
  // A count, so swapping one fixture for another leaves it equal.
  int fixtures;
  // Floats compare exactly, without a tolerance; a NaN makes a snapshot unequal even to its own
  // copy.
  friend bool operator==(const BodySnapshot&, const BodySnapshot&) = default;
};

struct WorldSnapshot {
  std::vector<BodySnapshot> bodies;
  int joints;
  b2Vec2 gravity;
  // Bodies compare in list order.
  friend bool operator==(const WorldSnapshot&, const WorldSnapshot&) = default;
  friend void PrintTo(const WorldSnapshot& s, std::ostream* out) {
    *out << s.bodies.size() << " bodies, " << s.joints << " joints";
    for (const BodySnapshot& b : s.bodies) {
      *out << "; at (" << b.position.x << ", " << b.position.y << "), moving (" << b.velocity.x
           << ", " << b.velocity.y << ")";
    }
  }
};

// The copies hold no pointers into the world, so they outlive changes to it.
inline WorldSnapshot snapshotOf(const b2World& world) {
  WorldSnapshot s{{}, world.GetJointCount(), world.GetGravity()};
  for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    int fixtures = 0;
    for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) ++fixtures;
    s.bodies.push_back({b->GetPosition(), b->GetAngle(), b->GetLinearVelocity(),
                        b->GetAngularVelocity(), b->IsAwake(), fixtures});
  }
  return s;
}

}  // namespace testsupport
