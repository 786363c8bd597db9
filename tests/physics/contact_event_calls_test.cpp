// Calls made from inside contact events, where a toy wants them most: destroying waits for the
// step (or the destruction) in progress to end, making and moving are refused with an Error,
// and Box2D never re-enters its own teardown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_drag.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_world.h"
#include "log_capture.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// A ball falling onto a block that rests on the floor: they touch within a second.
class ContactEventCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    makeSandboxWorld(world);
    block = dropCircle(world, 500, 700, 60, 0, 0);
    ball = dropCircle(world, 500, 500, 20, 1, 0);
  }

  /// Runs `call` once, inside the first begin-contact event, with the log captured there.
  void onFirstContact(std::function<void()> call) {
    world.contactStartEvents.subscribe([this, call](const void*, PhysicsContactArgs&) {
      if (called) return;
      called = true;
      LogCapture log(platform::LogLevel::Verbose);
      bodiesInTheEvent = bodyCount(world);
      call();
      lines = log.lines;
    });
  }

  PhysicsWorld world;
  PhysicsCircle block;
  PhysicsCircle ball;
  bool called = false;
  int bodiesInTheEvent = -1;
  std::vector<LogLine> lines;
};

TEST_F(ContactEventCalls, DestroyInsideAStepTakesTheBodyFromTheShapesAtOnceAndFromTheWorldAfter) {
  const PhysicsCircle copy = ball;
  bool copyHadABody = true;
  onFirstContact([&] {
    ball.destroy();
    copyHadABody = copy.getBody() != nullptr;
  });
  const int before = bodyCount(world);
  stepSeconds(world, 1);
  ASSERT_TRUE(called);
  EXPECT_THAT(lines, IsEmpty());
  EXPECT_FALSE(copyHadABody);
  EXPECT_EQ(bodiesInTheEvent, before);
  EXPECT_EQ(bodyCount(world), before - 1);
  EXPECT_TRUE(ball.dead);
}

TEST_F(ContactEventCalls, MakingAndMovingInsideAStepAreRefusedWithAnError) {
  PhysicsDrag drag;
  PhysicsJoint joint;
  PhysicsCircle made;
  onFirstContact([&] {
    made.setPhysics(1, 0, 0);
    made.setup(world.getWorld(), 100, 100, 10);
    joint.setupRevolute(world, block, ball, {500, 640});
    joint.setupRevolute(world, world.ground(), ball, {500, 640});
    drag.grab(world, {500, 500});
    ball.setPosition(100, 100);
    world.createBounds(0, 0, 100, 100);
    world.ground();
    world.init();
    world.update();
  });
  const int before = bodyCount(world);
  stepSeconds(world, 1);
  ASSERT_TRUE(called);
  const std::string stepping = " : - world is stepping -";
  EXPECT_THAT(lines, ElementsAre(errorLine("PhysicsCircle :: setup" + stepping),
                                 errorLine("PhysicsJoint :: setupRevolute" + stepping),
                                 errorLine("PhysicsWorld :: ground" + stepping),
                                 errorLine("PhysicsJoint :: setupRevolute" + stepping),
                                 errorLine("PhysicsDrag :: grab" + stepping),
                                 errorLine("PhysicsShape :: setPosition" + stepping),
                                 errorLine("PhysicsWorld :: createBounds" + stepping),
                                 errorLine("PhysicsWorld :: ground" + stepping),
                                 errorLine("PhysicsWorld :: init" + stepping),
                                 errorLine("PhysicsWorld :: update" + stepping)));
  EXPECT_EQ(bodyCount(world), before);
  EXPECT_EQ(world.getWorld()->GetJointCount(), 0);
  EXPECT_EQ(made.getBody(), nullptr);
  EXPECT_TRUE(ball.isBody());
}

// Destroying a body ends its contacts, and Box2D raises their end while it takes the body
// apart: the other body of such a contact, destroyed from there, goes right after.
TEST_F(ContactEventCalls, DestroyInsideTheEndOfAContactThatADestroyRaisedWaitsForIt) {
  stepSeconds(world, 2);  // the ball rests on the block
  const b2ContactEdge* contacts = ball.getBody()->GetContactList();
  ASSERT_TRUE(contacts != nullptr && contacts->contact->IsTouching());
  std::vector<LogLine> endLines;
  int ends = 0;
  PhysicsCircle made;
  world.contactEndEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    ++ends;
    LogCapture log(platform::LogLevel::Verbose);
    block.destroy();
    made.setPhysics(1, 0, 0);
    made.setup(world.getWorld(), 100, 100, 10);
    endLines = log.lines;
  });
  const int before = bodyCount(world);
  ball.destroy();
  EXPECT_EQ(ends, 1);
  EXPECT_THAT(endLines,
              ElementsAre(errorLine("PhysicsCircle :: setup : - world is destroying a body -")));
  EXPECT_EQ(bodyCount(world), before - 2);
  EXPECT_EQ(block.getBody(), nullptr);
  stepSeconds(world, 0.5f);
}

// Box2D drops a body's contacts when its kind changes, the one it is ending among them.
TEST_F(ContactEventCalls, ChangingABodysKindInsideTheEndOfAContactThatADestroyRaisedIsRefused) {
  stepSeconds(world, 2);  // the ball rests on the block
  std::vector<LogLine> endLines;
  world.contactEndEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    LogCapture log(platform::LogLevel::Verbose);
    block.setKinematic(true);
    endLines = log.lines;
  });
  ball.destroy();
  EXPECT_THAT(
      endLines,
      ElementsAre(errorLine("PhysicsShape :: setKinematic : - world is destroying a body -")));
  EXPECT_EQ(block.getBody()->GetType(), b2_staticBody);
  // Asked again once the destruction is over, it is done.
  block.setKinematic(true);
  EXPECT_EQ(block.getBody()->GetType(), b2_kinematicBody);
  stepSeconds(world, 0.5f);
}

// Changing a body's kind ends its contacts too, from inside Box2D's SetType: there a destroy
// waits as inside a destruction, and a step, an init, a set-up or another change is refused.
TEST_F(ContactEventCalls, InsideTheEndOfAContactThatAKindChangeRaisedADestroyWaitsForIt) {
  stepSeconds(world, 2);  // the ball rests on the block
  const b2ContactEdge* contacts = ball.getBody()->GetContactList();
  ASSERT_TRUE(contacts != nullptr && contacts->contact->IsTouching());
  const b2World* box2d = world.getWorld();
  std::vector<LogLine> endLines;
  int ends = 0;
  PhysicsCircle made;
  world.contactEndEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    if (++ends > 1) return;
    LogCapture log(platform::LogLevel::Verbose);
    block.destroy();
    bodiesInTheEvent = bodyCount(world);
    world.update();
    world.init();
    made.setPhysics(1, 0, 0);
    made.setup(world.getWorld(), 100, 100, 10);
    ball.setKinematic(false);
    endLines = log.lines;
  });
  const int before = bodyCount(world);
  ball.setKinematic(true);
  EXPECT_EQ(ends, 1);
  const std::string busy = " : - world is destroying a body -";
  EXPECT_THAT(endLines, ElementsAre(errorLine("PhysicsWorld :: update" + busy),
                                    errorLine("PhysicsWorld :: init" + busy),
                                    errorLine("PhysicsCircle :: setup" + busy),
                                    errorLine("PhysicsShape :: setKinematic" + busy)));
  EXPECT_EQ(bodiesInTheEvent, before);
  EXPECT_EQ(bodyCount(world), before - 1);
  EXPECT_EQ(block.getBody(), nullptr);
  EXPECT_EQ(world.getWorld(), box2d);
  EXPECT_EQ(ball.getBody()->GetType(), b2_kinematicBody);
  stepSeconds(world, 0.5f);
}

TEST_F(ContactEventCalls, TheGroundCannotBeDestroyed) {
  PhysicsShape ground = world.ground();
  const b2Body* body = ground.getBody();
  LogCapture log;
  ground.destroy();
  world.ground().destroy();
  const std::string refusal =
      "PhysicsShape :: destroy : - the world's ground cannot be destroyed -";
  EXPECT_THAT(log.lines, ElementsAre(errorLine(refusal), errorLine(refusal)));
  EXPECT_EQ(world.ground().getBody(), body);
  // A pin to the ground holds a circle made after the attempts, not that circle to itself.
  const PhysicsCircle hung = dropCircle(world, 300, 300, 20);
  PhysicsJoint pin;
  pin.setupRevolute(world, world.ground(), hung, {300, 280});
  stepSeconds(world, 2);
  EXPECT_NEAR(distance(pin.getAnchorA(), pin.getAnchorB()), 0, 0.5f);
  EXPECT_NEAR(hung.getPosition().x, 300, 1);
}

}  // namespace
