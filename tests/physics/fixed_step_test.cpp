// Stepping in real time: whatever the frame rate, a second of frames is a second of the world,
// a stall costs at most the cap, and interpolated drawing lies between the last two steps.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_support.h"

namespace {

using namespace testsupport;

// Simulated seconds the world has advanced, counted in its steps.
double simulated(int steps, const PhysicsWorld& world) { return steps / double{world.fps}; }

TEST(FixedStep, ASecondOfFramesAdvancesTheWorldASecondAtAnyFrameRate) {
  for (const double frameRate : {20.0, 30.0, 44.0, 60.0, 144.0}) {
    for (const float stepRate : {30.0f, 60.0f}) {
      SCOPED_TRACE(testing::Message() << frameRate << " fps drawn, " << stepRate << " stepped");
      PhysicsWorld world;
      makeWorld(world);
      world.setFps(stepRate);
      int steps = 0;
      for (int frame = 0; frame < static_cast<int>(frameRate); ++frame) {
        steps += world.advance(1 / frameRate);
      }
      EXPECT_NEAR(simulated(steps, world), 1.0, 1.0 / stepRate + 1e-9);
      // Ten seconds later the sum still keeps to real time: nothing drifts.
      for (int frame = 0; frame < static_cast<int>(10 * frameRate); ++frame) {
        steps += world.advance(1 / frameRate);
      }
      EXPECT_NEAR(simulated(steps, world), 11.0, 1.0 / stepRate + 1e-9);
    }
  }
}

TEST(FixedStep, FramesAtTheStepRateTakeOneStepEach) {
  PhysicsWorld world;
  makeWorld(world);
  world.setFps(60);
  for (int frame = 0; frame < 600; ++frame) ASSERT_EQ(world.advance(1.0 / 60), 1) << frame;
}

TEST(FixedStep, AStallTakesAtMostTheCapAndTheNextFrameIsNormalAgain) {
  PhysicsWorld world;
  makeWorld(world);
  world.setFps(60);
  EXPECT_EQ(world.maxStepsPerAdvance, 5);
  EXPECT_EQ(world.advance(1.0), 5);
  // The rest of the stall was dropped, not carried into the frames after it.
  EXPECT_EQ(world.getStepFraction(), 0);
  EXPECT_EQ(world.advance(1.0 / 60), 1);
  world.maxStepsPerAdvance = 2;
  EXPECT_EQ(world.advance(10.0), 2);
}

TEST(FixedStep, StepsAsUpdateDoes) {
  PhysicsWorld byUpdate;
  PhysicsWorld byAdvance;
  makeSandboxWorld(byUpdate);
  makeSandboxWorld(byAdvance);
  const PhysicsCircle a = dropCircle(byUpdate, 300, 100, 30);
  const PhysicsCircle b = dropCircle(byAdvance, 300, 100, 30);
  int steps = 0;
  for (int frame = 0; frame < 90; ++frame) steps += byAdvance.advance(1.0 / 45);
  for (int i = 0; i < steps; ++i) byUpdate.update();
  EXPECT_EQ(a.getPosition(), b.getPosition());
}

TEST(FixedStep, InterpolatedDrawingLiesBetweenTheLastTwoSteps) {
  PhysicsWorld world;
  makeWorld(world, 0, 0);
  world.setFps(10);
  world.interpolate = true;
  PhysicsCircle ball = dropCircle(world, 100, 100, 10);
  ball.setVelocity(3, 0);  // 90 px a second, 9 px a step
  ball.setAngularVelocity(90);

  // A quarter of a step left over: a quarter of the way from the pose before the last step.
  ASSERT_EQ(world.advance(0.125), 1);
  EXPECT_NEAR(world.getStepFraction(), 0.25f, 1e-5f);
  const platform::Vec2f now = ball.getPosition();
  EXPECT_NEAR(ball.getDrawPosition().x, now.x - 0.75f * 9, 1e-3f);
  EXPECT_NEAR(ball.getDrawPosition().y, now.y, 1e-4f);
  EXPECT_NEAR(ball.getDrawRotation(), ball.getRotation() - 0.75f * 9, 1e-3f);

  // A jump is drawn where it lands, not swept across.
  ball.setPosition(500, 500);
  EXPECT_EQ(ball.getDrawPosition(), ball.getPosition());

  // Without interpolation the shape draws where it is.
  world.interpolate = false;
  world.advance(0.125);
  EXPECT_EQ(ball.getDrawPosition(), ball.getPosition());
  EXPECT_EQ(ball.getDrawRotation(), ball.getRotation());
}

// Steps taken by `update` between advances move the pose drawing starts from along, so that
// it stays within the last step; a world no longer interpolating draws from its next step on.
TEST(FixedStep, InterpolatedDrawingFollowsTheStepsOfUpdate) {
  PhysicsWorld world;
  makeWorld(world, 0, 0);
  world.setFps(10);
  world.interpolate = true;
  PhysicsCircle ball = dropCircle(world, 100, 100, 10);
  ball.setVelocity(3, 0);  // 9 px a step

  ASSERT_EQ(world.advance(0.125), 1);
  for (int i = 0; i < 3; ++i) world.update();
  EXPECT_NEAR(ball.getDrawPosition().x, ball.getPosition().x - 0.75f * 9, 1e-3f);

  world.interpolate = false;
  world.update();
  EXPECT_EQ(ball.getDrawPosition(), ball.getPosition());
}

}  // namespace
