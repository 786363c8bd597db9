// Each shape's own bounce threshold: new shapes bounce as Box2D bounces them, the walls keep the
// sandbox's, and a shape against a wall behaves as by its own setting.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/restitution.h"
#include "physics_support.h"

namespace {

using namespace testsupport;

float thresholdOf(const PhysicsShape& shape) {
  return shape.getBody()->GetFixtureList()->GetRestitutionThreshold();
}

TEST(BounceThreshold, NewShapesTakeBoxTwoDsAndTheWallsKeepTheSandboxs) {
  PhysicsWorld world;
  makeSandboxWorld(world);
  PhysicsCircle ball = dropCircle(world, 300, 300, 20);
  EXPECT_EQ(thresholdOf(ball), b2FixtureDef().restitutionThreshold);
  for (const b2Fixture* wall = world.groundBody->GetFixtureList(); wall != nullptr;
       wall = wall->GetNext()) {
    EXPECT_EQ(wall->GetRestitutionThreshold(), RESTITUTION_THRESHOLD_M_PER_S);
  }
  ball.setRestitutionThreshold(3);
  EXPECT_EQ(thresholdOf(ball), 3);
  PhysicsCircle later = ball;
  later.setup(world.getWorld(), 400, 300, 20);
  EXPECT_EQ(thresholdOf(later), 3) << "bodies made later take it";
}

// A ball of bounce 1 falls 20 px onto the floor, meeting it at about 1.7 m/s.
float heightOfFirstBounce(float ballThreshold, float wallThreshold) {
  PhysicsWorld world;
  makeSandboxWorld(world);
  for (b2Fixture* wall = world.groundBody->GetFixtureList(); wall != nullptr;
       wall = wall->GetNext()) {
    wall->SetRestitutionThreshold(wallThreshold);
  }
  PhysicsCircle ball = dropCircle(world, 500, 768 - 20 - 20, 20, 1, 1);
  ball.setRestitutionThreshold(ballThreshold);
  float highest = 768;
  bool bounced = false;
  for (int step = 0; step < 60; ++step) {
    world.update();
    if (ball.getVelocity().y < 0) bounced = true;
    if (bounced) highest = std::min(highest, ball.getPosition().y);
  }
  return highest;
}

TEST(BounceThreshold, AgainstAWallAShapeBouncesByItsOwnSetting) {
  // Box2D takes the smaller of the two thresholds: Box2D's own on the ball bounces it off the
  // sandbox's walls exactly as off walls of Box2D's own.
  const float ownWalls = heightOfFirstBounce(1, 1);
  EXPECT_EQ(heightOfFirstBounce(1, RESTITUTION_THRESHOLD_M_PER_S), ownWalls);
  EXPECT_LT(ownWalls, 768 - 20 - 15) << "it bounces most of the way back";
  // The sandbox's threshold on the ball does not let it bounce at all.
  EXPECT_GT(heightOfFirstBounce(RESTITUTION_THRESHOLD_M_PER_S, RESTITUTION_THRESHOLD_M_PER_S),
            768 - 21);
}

// How far, in degrees, the last of five balls on 200 px rods swings out when the first is let
// go from 15°, with the balls' threshold, or their default.
float cradleSwing(std::optional<float> threshold) {
  constexpr float RADIUS = 20;
  constexpr float ROD = 200;
  constexpr float TOP = 100;
  // 0.1 px apart, within Box2D's slop: touching as far as the solver can tell, and not pressed
  // into each other.
  constexpr float SPACING = 2 * RADIUS + 0.1f;
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  const PhysicsShape ground = world.ground();
  PhysicsCircle balls[5];
  PhysicsJoint rods[5];
  for (int i = 0; i < 5; ++i) {
    const float pivotX = 400 + SPACING * static_cast<float>(i);
    const float angle = i == 0 ? platform::degToRad(-15) : 0;
    const platform::Vec2f at{pivotX + ROD * std::sin(angle), TOP + ROD * std::cos(angle)};
    balls[i].setPhysics(1, 1, 0);
    if (threshold) balls[i].setRestitutionThreshold(*threshold);
    balls[i].setup(world.getWorld(), at.x, at.y, RADIUS);
    rods[i].setupDistance(world, ground, balls[i], {pivotX, TOP}, at);
  }
  float widest = 0;
  const float lastPivotX = 400 + 4 * SPACING;
  for (int step = 0; step < 2 * 60; ++step) {
    world.update();
    const platform::Vec2f p = balls[4].getPosition();
    widest = std::max(widest, platform::radToDeg(std::atan2(p.x - lastPivotX, p.y - TOP)));
  }
  return widest;
}

TEST(BounceThreshold, ACradleWithTheDefaultsPassesTheSwingThrough) {
  EXPECT_GE(cradleSwing(std::nullopt), 10) << "the toolkit's defaults";
  // With the sandbox's threshold the impacts, at about 1.2 m/s, are inelastic.
  EXPECT_LT(cradleSwing(RESTITUTION_THRESHOLD_M_PER_S), 5);
}

}  // namespace
