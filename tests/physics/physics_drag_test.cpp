// PhysicsDrag on a real b2World at the sandbox's settings: what a grab finds, how the held
// body follows, letting go, and nothing held once the body or the world has gone.
#include "ballpit/physics/physics_drag.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "log_capture.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::LogLevel;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The sandbox's world and walls: gravity 10 m/s² down, 30 steps per second.
class PhysicsDragTest : public ::testing::Test {
 protected:
  void SetUp() override { makeSandboxWorld(world); }

  int jointCount() { return world.getWorld()->GetJointCount(); }

  PhysicsWorld world;
};

// A circle of radius 30 at (300, 300): its box reaches (330, 330), its disc does not.
TEST_F(PhysicsDragTest, GrabHoldsOnlyADynamicBodyWhoseShapeHoldsThePoint) {
  const PhysicsCircle ball = dropCircle(world, 300, 300, 30);
  const PhysicsCircle post = dropCircle(world, 600, 300, 30, 0);
  const PhysicsCircle sensor = dropCircle(world, 300, 500, 30);
  sensor.body->GetFixtureList()->SetSensor(true);
  const PhysicsCircle moved = dropCircle(world, 600, 500, 30);
  moved.body->SetType(b2_kinematicBody);
  struct Case {
    const char* name;
    Vec2f point;
    b2Body* held;
  };
  const Case cases[] = {{"the centre", {300, 300}, ball.body},
                        {"near the rim", {300, 328}, ball.body},
                        {"inside the box, outside the disc", {325, 325}, nullptr},
                        {"empty space", {450, 500}, nullptr},
                        {"a static body", {600, 300}, nullptr},
                        {"a sensor", {300, 500}, nullptr},
                        {"a kinematic body", {600, 500}, nullptr},
                        {"a wall", {0, 300}, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsDrag drag;
    LogCapture log(LogLevel::Verbose);
    EXPECT_EQ(drag.grab(world, c.point), c.held != nullptr);
    EXPECT_EQ(drag.isGrabbing(), c.held != nullptr);
    EXPECT_EQ(drag.getBody(), c.held);
    EXPECT_EQ(jointCount(), c.held != nullptr ? 1 : 0);
    EXPECT_THAT(log.lines, IsEmpty());
  }
  // Each drag let go as it went.
  EXPECT_EQ(jointCount(), 0);
}

TEST_F(PhysicsDragTest, GrabWakesASleepingBody) {
  const PhysicsCircle ball = dropCircle(world, 300, 300, 30);
  ball.body->SetAwake(false);
  PhysicsDrag drag;
  ASSERT_TRUE(drag.grab(world, {310, 300}));
  EXPECT_TRUE(ball.body->IsAwake());
}

// The pointer jumps 200 px; a light and a heavy ball, held by their centres, both reach it
// within 10 px in well under a second, step for step alike, and stay there.
TEST_F(PhysicsDragTest, TheHeldBodyFollowsTheTargetAsFastLightOrHeavy) {
  std::vector<int> arrivals;
  for (const float density : {1.0f, 5.0f}) {
    SCOPED_TRACE(density);
    PhysicsCircle ball = dropCircle(world, 300, 400, 25, density);
    PhysicsDrag drag;
    ASSERT_TRUE(drag.grab(world, {300, 400}));
    drag.moveTo({500, 400});
    int arrival = -1;
    for (int step = 1; step <= 30; ++step) {
      world.update();
      if (arrival < 0 && distance(ball.getPosition(), {500, 400}) < 10) arrival = step;
    }
    EXPECT_GT(arrival, 0);
    EXPECT_LE(arrival, 8);
    arrivals.push_back(arrival);
    EXPECT_LT(distance(ball.getPosition(), {500, 400}), 1);
    drag.release();
    ball.destroy();
  }
  EXPECT_NEAR(arrivals[0], arrivals[1], 1);
}

TEST_F(PhysicsDragTest, ReleaseLetsTheBodyFall) {
  const PhysicsCircle ball = dropCircle(world, 300, 600, 25);
  PhysicsDrag drag;
  ASSERT_TRUE(drag.grab(world, {300, 600}));
  drag.moveTo({300, 200});
  stepSeconds(world, 1);
  EXPECT_NEAR(ball.getPosition().y, 200, 3);
  drag.release();
  EXPECT_FALSE(drag.isGrabbing());
  EXPECT_EQ(drag.getBody(), nullptr);
  EXPECT_EQ(jointCount(), 0);
  // Half a second of free fall from about rest: about g t² / 2 = 1.25 m, 37.5 px.
  stepSeconds(world, 0.5f);
  EXPECT_GT(ball.getPosition().y, 225);
  EXPECT_GT(ball.body->GetLinearVelocity().y, 3);
  // Moving or letting go with nothing held does nothing, quietly.
  LogCapture log(LogLevel::Verbose);
  drag.moveTo({100, 100});
  drag.release();
  EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(PhysicsDragTest, GrabbingAgainLetsGoOfTheFirstBody) {
  const PhysicsCircle first = dropCircle(world, 300, 300, 25);
  const PhysicsCircle second = dropCircle(world, 500, 300, 25);
  PhysicsDrag drag;
  ASSERT_TRUE(drag.grab(world, {300, 300}));
  ASSERT_TRUE(drag.grab(world, {500, 300}));
  EXPECT_EQ(drag.getBody(), second.body);
  EXPECT_EQ(jointCount(), 1);
  EXPECT_EQ(first.body->GetJointList(), nullptr);
  // A grab that misses lets go as well.
  EXPECT_FALSE(drag.grab(world, {700, 300}));
  EXPECT_EQ(jointCount(), 0);
}

TEST_F(PhysicsDragTest, DestroyingTheHeldBodyLeavesNothingHeld) {
  for (const bool throughBoxTwoD : {false, true}) {
    SCOPED_TRACE(throughBoxTwoD ? "through Box2D" : "through the shape");
    PhysicsCircle ball = dropCircle(world, 300, 300, 25);
    PhysicsDrag drag;
    ASSERT_TRUE(drag.grab(world, {300, 300}));
    if (throughBoxTwoD) {
      world.getWorld()->DestroyBody(ball.body);
    } else {
      ball.destroy();
    }
    EXPECT_FALSE(drag.isGrabbing());
    EXPECT_EQ(drag.getBody(), nullptr);
    EXPECT_EQ(jointCount(), 0);
    LogCapture log(LogLevel::Verbose);
    drag.moveTo({400, 400});
    drag.release();
    world.update();
    EXPECT_THAT(log.lines, IsEmpty());
    // The drag is as good as new.
    const PhysicsCircle next = dropCircle(world, 600, 300, 25);
    EXPECT_TRUE(drag.grab(world, {600, 300}));
    EXPECT_EQ(drag.getBody(), next.body);
  }
}

TEST_F(PhysicsDragTest, ADestroyedDragLetsGo) {
  const PhysicsCircle ball = dropCircle(world, 300, 300, 25);
  {
    PhysicsDrag drag;
    ASSERT_TRUE(drag.grab(world, {300, 300}));
    ASSERT_EQ(jointCount(), 1);
  }
  EXPECT_EQ(jointCount(), 0);
  EXPECT_EQ(ball.body->GetJointList(), nullptr);
}

// A drag that outlives its world holds nothing, and its destruction touches nothing freed.
TEST_F(PhysicsDragTest, AfterTheWorldHasGoneNothingIsHeld) {
  for (const bool reinit : {false, true}) {
    SCOPED_TRACE(reinit ? "init again" : "world destroyed");
    auto own = std::make_unique<PhysicsWorld>();
    makeWorld(*own, 0, 10);
    dropCircle(*own, 300, 300, 25);
    auto drag = std::make_unique<PhysicsDrag>();
    ASSERT_TRUE(drag->grab(*own, {300, 300}));
    if (reinit) {
      own->init();
    } else {
      own.reset();
    }
    EXPECT_FALSE(drag->isGrabbing());
    EXPECT_EQ(drag->getBody(), nullptr);
    LogCapture log(LogLevel::Verbose);
    drag->moveTo({400, 400});
    drag->release();
    drag.reset();
    EXPECT_THAT(log.lines, IsEmpty());
  }
}

TEST_F(PhysicsDragTest, GrabInAWorldBeforeItsInitLogsAndHoldsNothing) {
  PhysicsWorld before;
  PhysicsDrag drag;
  LogCapture log(LogLevel::Verbose);
  EXPECT_FALSE(drag.grab(before, {300, 300}));
  EXPECT_FALSE(drag.isGrabbing());
  EXPECT_THAT(log.lines,
              ElementsAre(noticeLine("PhysicsDrag :: grab : - must have a valid world -")));
}

TEST_F(PhysicsDragTest, GrabInsideAStepLogsAndHoldsNothing) {
  dropCircle(world, 300, 700, 25);
  PhysicsDrag drag;
  std::vector<LogLine> lines;
  bool grabbed = true;
  world.contactStartEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    if (!lines.empty()) return;
    LogCapture log(LogLevel::Verbose);
    grabbed = drag.grab(world, {300, 700});
    lines = log.lines;
  });
  stepSeconds(world, 2);
  EXPECT_FALSE(grabbed);
  EXPECT_THAT(lines, ElementsAre(errorLine("PhysicsDrag :: grab : - world is stepping -")));
  EXPECT_EQ(jointCount(), 0);
}

}  // namespace
