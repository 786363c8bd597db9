// Circles come to rest: a slow impact does not bounce, so a circle lying on a wall sleeps,
// while every fast impact bounces exactly as Box2D bounces it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ballpit/physics/restitution.h"
#include "param_names.h"
#include "physics_support.h"

namespace {

using testsupport::dropCircle;

constexpr float WIDTH_PX = 1024;
constexpr float HEIGHT_PX = 768;

struct Wall {
  const char* name;
  float gx, gy;
};
constexpr Wall WALLS[] = {
    {"Floor", 0, 10}, {"Ceiling", 0, -10}, {"Left", -10, 0}, {"Right", 10, 0}};

// The sandbox's world with gravity of 10 m/s² towards `wall`.
void makeWorldFallingTowards(PhysicsWorld& world, const Wall& wall) {
  testsupport::makeSandboxWorld(world, wall.gx, wall.gy);
}

// A circle of factor r as the sandbox makes one, its edge `gapPx` from `wall`, halfway along.
PhysicsCircle dropTowards(PhysicsWorld& world, const Wall& wall, float r, float gapPx) {
  const float radiusPx = 20 * r;
  const float offPx = gapPx + radiusPx;
  float x = WIDTH_PX / 2;
  float y = HEIGHT_PX / 2;
  if (wall.gy > 0) y = HEIGHT_PX - offPx;
  if (wall.gy < 0) y = offPx;
  if (wall.gx > 0) x = WIDTH_PX - offPx;
  if (wall.gx < 0) x = offPx;
  PhysicsCircle circle = dropCircle(world, x, y, radiusPx, r);
  circle.setRestitutionThreshold(RESTITUTION_THRESHOLD_M_PER_S);
  return circle;
}

class ALoneCircle : public testing::TestWithParam<Wall> {};

TEST_P(ALoneCircle, OfEveryFactorFallsOntoTheWallAndSleepsWithin20Seconds) {
  for (const float r : {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f}) {
    // From 60 px many factors kept bouncing for ever with Box2D's own threshold.
    for (const float gapPx : {60.0f, 150.0f}) {
      PhysicsWorld world;
      makeWorldFallingTowards(world, GetParam());
      PhysicsCircle circle = dropTowards(world, GetParam(), r, gapPx);
      int steps = 0;
      while (circle.body->IsAwake() && steps < 20 * 30) {
        world.update();
        ++steps;
      }
      EXPECT_FALSE(circle.body->IsAwake()) << "r " << r << " dropped from " << gapPx << " px";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Walls, ALoneCircle, testing::ValuesIn(WALLS), testsupport::ByName());

TEST(Bouncing, EveryImpactAboveTheThresholdBouncesAsWithBoxTwoDsOwnThreshold) {
  // Dropped from high up, a circle hits the floor at about 20 m/s; its first bounces are all
  // far above the threshold.
  const Wall floor = WALLS[0];
  PhysicsWorld ours;
  PhysicsWorld boxTwoDs;
  makeWorldFallingTowards(ours, floor);
  makeWorldFallingTowards(boxTwoDs, floor);
  const PhysicsCircle a = dropTowards(ours, floor, 2, 600);
  const PhysicsCircle b = dropTowards(boxTwoDs, floor, 2, 600);
  for (b2Body* body = boxTwoDs.getWorld()->GetBodyList(); body != nullptr; body = body->GetNext()) {
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      f->SetRestitutionThreshold(b2FixtureDef().restitutionThreshold);
    }
  }
  ASSERT_LT(b2FixtureDef().restitutionThreshold, RESTITUTION_THRESHOLD_M_PER_S);

  int bounces = 0;
  float lastVy = 0;
  for (int step = 0; step < 10 * 30; ++step) {
    ours.update();
    boxTwoDs.update();
    const b2Vec2 p = a.body->GetPosition();
    const b2Vec2 q = b.body->GetPosition();
    ASSERT_TRUE(p.x == q.x && p.y == q.y) << "apart at step " << step;
    const float vy = a.body->GetLinearVelocity().y;
    if (lastVy > RESTITUTION_THRESHOLD_M_PER_S && vy < 0) ++bounces;
    lastVy = vy;
  }
  EXPECT_GE(bounces, 3);
}

}  // namespace
