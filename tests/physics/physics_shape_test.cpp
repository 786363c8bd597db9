// PhysicsShape on a real b2World: the shape without a body, moving, velocity, damping,
// forces, settings, copies and destroy.
#include "ballpit/physics/physics_shape.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "log_capture.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr float PI = platform::PI;

// Box2D stores 1 / mass; this is the same single-precision quotient.
float inverseMass(const b2Body* body) { return 1.0f / body->GetMass(); }

// A world without gravity or walls, so that only the operation under test moves a body.
class PhysicsShapeTest : public ::testing::Test {
 protected:
  // No walls are made here, so a test's body count covers just the bodies it made itself.
  void SetUp() override { makeWorld(world, 0, 0); }

  // At 30 px to the metre this is a circle of radius 1 m with its centre at (10, 5) in Box2D's
  // units, and the tests compare against those numbers directly. At density 1 its mass is pi kg.
  PhysicsCircle circleAt300x150(float density = 1) {
    return dropCircle(world, 300, 150, 30, density);
  }

  // A body with nothing on it that Box2D has put to sleep.
  static void putToSleep(PhysicsShape& shape) {
    // Box2D clears a body's velocities and pending force when it is put to sleep, so a test that
    // needs a sleeping body with a known velocity must read the velocity after this call.
    shape.body->SetAwake(false);
    ASSERT_TRUE(shape.isSleeping());
  }

  PhysicsWorld world;
};

// Each operation on a shape without a body, with the exact lines it logs.
struct NoBodyCase {
  const char* name;
  std::function<void(PhysicsShape&)> call;
  // In the order they are logged; an empty list means the call must stay silent.
  std::vector<LogLine> expected;
};

TEST(PhysicsShapeNoBodyTest, OperationsWithoutABodyLogExactlyTheirMessages) {
  const std::string noBody = "- body is not defined -";
  // The lists differ because the operations check in different ways: isSleeping reports the
  // missing body twice, destroy reports it and then the missing world, and setPosition gives a
  // notice where the velocity and force calls say nothing.
  const NoBodyCase cases[] = {
      {"getPosition",
       [](PhysicsShape& s) {
         EXPECT_EQ(s.getPosition(), (Vec2f{0, 0}));
       },
       {}},
      {"getRotation", [](PhysicsShape& s) { EXPECT_EQ(s.getRotation(), 0.0f); }, {}},
      {"isBody", [](PhysicsShape& s) { EXPECT_FALSE(s.isBody()); }, {errorLine(noBody)}},
      {"isSleeping",
       [](PhysicsShape& s) { EXPECT_FALSE(s.isSleeping()); },
       {errorLine(noBody), errorLine(noBody)}},
      {"destroy",
       [](PhysicsShape& s) { s.destroy(); },
       {errorLine(noBody), noticeLine("- must have a valid world -")}},
      {"setPosition",
       [](PhysicsShape& s) { s.setPosition(300, 150); },
       {noticeLine("- Body is NULL -")}},
      {"setPositionVec",
       [](PhysicsShape& s) {
         s.setPosition(Vec2f{300, 150});
       },
       {noticeLine("- Body is NULL -")}},
      {"setVelocity",
       [](PhysicsShape& s) {
         s.setVelocity(Vec2f{3, 4});
       },
       {}},
      {"setDamping", [](PhysicsShape& s) { s.setDamping(0.5f); }, {}},
      {"addForce",
       [](PhysicsShape& s) {
         s.addForce({10, 0}, 2);
       },
       {}},
      {"addImpulseForce",
       [](PhysicsShape& s) {
         s.addImpulseForce({30, 0}, {0, 0});
       },
       {}},
      {"addRepulsionForce",
       [](PhysicsShape& s) {
         s.addRepulsionForce({0, 0}, 5, 1);
       },
       {}},
      {"setFilterData", [](PhysicsShape& s) { s.setFilterData(b2Filter()); }, {}},
  };
  for (const NoBodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsShape shape;
    // Captured at Verbose so that the notices are recorded as well as the errors.
    LogCapture log(platform::LogLevel::Verbose);
    c.call(shape);
    EXPECT_THAT(log.lines, ElementsAreArray(c.expected));
    EXPECT_EQ(shape.body, nullptr);
    // Even destroy leaves this unset when there was no body to destroy.
    EXPECT_FALSE(shape.dead);
  }
}

TEST(PhysicsShapeNoBodyTest, NewShapeHasNoBodyAndNoMaterial) {
  const PhysicsShape shape;
  EXPECT_EQ(shape.body, nullptr);
  EXPECT_FALSE(shape.dead);
  // A shape marked alive destroys its body when it goes out of scope, so a new shape must start
  // without the mark.
  EXPECT_FALSE(shape.alive);
  EXPECT_EQ(shape.density, 0.0f);
  EXPECT_EQ(shape.bounce, 0.0f);
  EXPECT_EQ(shape.friction, 0.0f);
}

// What a shape's untouched definitions give a body: it falls at full gravity without damping,
// turns, collides with the walls and with other shapes' bodies, and falls asleep at rest.
TEST(PhysicsShapeDefinitions, ABodyFromUntouchedDefinitionsFallsTurnsCollidesAndSleeps) {
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  world.createBounds(0, 0, 600, 600);
  PhysicsCircle ball = dropCircle(world, 300, 90, 30, 1, 0);
  const float step = 1.0f / 60.0f;
  const int steps = 30;
  for (int i = 0; i < steps; ++i) world.update();
  // 30 steps of 10 / 60 m/s give 5 m/s; any damping in the definition would make it less. The ball
  // has dropped about 39 px by then, from 90 to 129, so it has not reached the floor, where its
  // centre would be at 570.
  EXPECT_FLOAT_EQ(ball.body->GetLinearVelocity().y, 10 * step * steps);
  EXPECT_EQ(ball.body->GetLinearVelocity().x, 0.0f);

  // A body with fixed rotation would ignore this impulse and keep an angular velocity of zero.
  ball.body->ApplyAngularImpulse(1, true);
  EXPECT_NE(ball.body->GetAngularVelocity(), 0.0f);
  // A spinning ball would roll on for ever; only the definitions' part was under test.
  ball.body->SetAngularVelocity(0);

  // Same x as the ball and no spin on either, so that the small circle comes to rest balanced on
  // top instead of rolling off.
  PhysicsCircle onTop = dropCircle(world, 300, 30, 20, 1, 0);
  // Long enough for both to land, settle and then stay still for the half second Box2D waits
  // before it lets a body sleep.
  stepSeconds(world, 10);
  EXPECT_NEAR(ball.getPosition().y, 600 - 30, 1.0f);
  // Stacked, the centres are 30 + 20 = 50 px apart. If the two did not collide, the small circle
  // would lie on the floor at 580, lower than the ball.
  EXPECT_LT(onTop.getPosition().y, ball.getPosition().y - 30);
  EXPECT_TRUE(ball.isSleeping());
  EXPECT_TRUE(onTop.isSleeping());
}

TEST_F(PhysicsShapeTest, DestroyRemovesTheBodyOnceAndThenActsAsWithoutBody) {
  PhysicsCircle circle = circleAt300x150();
  // Set by hand so that the check after destroy can see it cleared.
  circle.alive = true;
  ASSERT_EQ(bodyCount(world), 1);

  circle.destroy();
  EXPECT_EQ(bodyCount(world), 0);
  EXPECT_EQ(circle.body, nullptr);
  EXPECT_TRUE(circle.dead);
  EXPECT_FALSE(circle.alive);

  // The second destroy must find no body and log the same two lines as a shape that never had one,
  // rather than hand Box2D a body that has already been freed.
  LogCapture log(platform::LogLevel::Verbose);
  circle.destroy();
  EXPECT_THAT(log.lines, ElementsAre(errorLine("- body is not defined -"),
                                     noticeLine("- must have a valid world -")));
  EXPECT_TRUE(circle.dead);
}

TEST_F(PhysicsShapeTest, SetPositionMovesStopsAndWakes) {
  struct Case {
    const char* name;
    float density;  // 0: static
    bool asleep;
  };
  const Case cases[] = {{"moving", 1, false}, {"sleeping", 1, true}, {"static", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsCircle circle = dropCircle(world, 90, 60, 30, c.density);
    // Kept apart from the shape, so the checks below show that the same body was moved and not
    // replaced.
    b2Body* body = circle.body;
    body->SetTransform(body->GetPosition(), 0.7f);
    body->SetLinearVelocity({2, 3});
    body->SetAngularVelocity(1.5f);
    if (c.asleep) putToSleep(circle);
    // Read only now because the expected spin depends on the case: 1.5 for the moving body, but 0
    // for the sleeping one, whose velocities Box2D cleared, and 0 for the static one, which takes
    // no velocity.
    const float spin = body->GetAngularVelocity();

    circle.setPosition(300, 150);
    // 300 / 30 = 10 and 150 / 30 = 5. The angle of 0.7 goes back to zero and the linear velocity
    // is cleared, while the spin is left as it was.
    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 5));
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(body->GetAngularVelocity(), spin);
    EXPECT_FALSE(circle.isSleeping());
    EXPECT_EQ(circle.getPosition(), (Vec2f{300, 150}));
  }
}

TEST_F(PhysicsShapeTest, GetRotationIsInDegreesAndNotReducedToOneTurn) {
  PhysicsCircle circle = circleAt300x150();
  // One and a half turns in one second, at 60 steps of a quarter turn at most each.
  circle.body->SetAngularVelocity(3 * PI);
  stepSeconds(world, 1);
  // The tolerance allows for the rounding of sixty single-precision additions; below, the angle is
  // set in one go and a tighter comparison holds.
  EXPECT_NEAR(circle.getRotation(), 540.0f, 0.01f);

  // A negative angle stays negative and two full turns read as 720, so callers must not expect a
  // value between 0 and 360.
  const std::pair<float, float> cases[] = {{PI / 2, 90}, {-PI / 2, -90}, {4 * PI, 720}};
  for (const auto& [radians, degrees] : cases) {
    circle.body->SetTransform(circle.body->GetPosition(), radians);
    EXPECT_FLOAT_EQ(circle.getRotation(), degrees);
  }
}

TEST_F(PhysicsShapeTest, SetVelocityIsInMetresPerSecondAndWakesOnlyWhenMoving) {
  struct Case {
    bool asleep;
    Vec2f velocity;
    bool awakeAfter;
  };
  // Of the two sleeping bodies, the one given (3, 4) wakes and the one given (0, 0) sleeps on. An
  // awake body given zero stays awake, so stopping a body does not put it to sleep.
  const Case cases[] = {
      {false, {3, 4}, true}, {true, {3, 4}, true}, {true, {0, 0}, false}, {false, {0, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asleep << " " << c.velocity.x);
    PhysicsCircle circle = circleAt300x150();
    if (c.asleep) putToSleep(circle);
    circle.setVelocity(c.velocity);
    // The numbers reach Box2D unscaled: 3 stays 3 m/s and is not divided by 30 as a position in
    // pixels would be.
    EXPECT_EQ(circle.body->GetLinearVelocity(), b2Vec2(c.velocity.x, c.velocity.y));
    EXPECT_EQ(circle.body->IsAwake(), c.awakeAfter);
  }
}

TEST_F(PhysicsShapeTest, SetDampingScalesTheVelocityOnce) {
  struct Case {
    float fx, fy;
    b2Vec2 expected;
  };
  // Each case starts from (2, -4). Factors of 0.5 and 2 give (2 * 0.5, -4 * 2) = (1, -8), so the
  // axes scale separately and a factor above 1 speeds the body up.
  const Case cases[] = {{0.5f, 0.5f, {1, -2}}, {1, 1, {2, -4}}, {0.5f, 2, {1, -8}}};
  for (const Case& c : cases) {
    PhysicsCircle circle = circleAt300x150();
    circle.body->SetLinearVelocity({2, -4});
    circle.body->SetAngularVelocity(1.5f);
    // Equal factors go through the overload with one argument, so the table covers both.
    if (c.fx == c.fy) {
      circle.setDamping(c.fx);
    } else {
      circle.setDamping(c.fx, c.fy);
    }
    EXPECT_EQ(circle.body->GetLinearVelocity(), c.expected);
    EXPECT_EQ(circle.body->GetAngularVelocity(), 1.5f);
    // Box2D's own damping stays at zero: the call scales the velocity once and does not go on
    // slowing the body in later steps.
    EXPECT_EQ(circle.body->GetLinearDamping(), 0.0f);
    EXPECT_EQ(circle.body->GetAngularDamping(), 0.0f);
  }

  // Scaling a resting body to zero does not wake it.
  PhysicsCircle resting = circleAt300x150();
  putToSleep(resting);
  resting.setDamping(0.5f);
  EXPECT_TRUE(resting.isSleeping());
}

// Box2D keeps the accumulated force to itself, so a force shows in the velocity one step
// later: dv = h * F / m, with no gravity.
TEST_F(PhysicsShapeTest, AddForceScalesAndActsAtTheOriginWithoutTorque) {
  PhysicsCircle circle = circleAt300x150();
  putToSleep(circle);
  circle.addForce({10, 0}, 2);
  EXPECT_FALSE(circle.isSleeping());

  world.update();
  const float h = 1.0f / 60.0f;
  // The force is 10 * 2 = 20 N on a mass of pi kg, so one step of 1/60 s adds about 0.106 m/s.
  EXPECT_FLOAT_EQ(circle.body->GetLinearVelocity().x, h * inverseMass(circle.body) * 20);
  EXPECT_EQ(circle.body->GetLinearVelocity().y, 0.0f);
  EXPECT_EQ(circle.body->GetAngularVelocity(), 0.0f);
}

TEST_F(PhysicsShapeTest, AddImpulseForceDividesTheImpulseBy30AndTakesThePointInMetres) {
  PhysicsCircle circle = circleAt300x150();
  b2Body* body = circle.body;
  putToSleep(circle);

  // The impulse becomes 30 / 30 = 1 N s, but the point is already in metres: (10, 5) is the body's
  // centre, which setPosition would call (300, 150).
  circle.addImpulseForce({30, 0}, {10, 5});
  EXPECT_FALSE(circle.isSleeping());
  // An impulse changes the velocity at once, so no step is needed here, unlike for a force.
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, inverseMass(body));
  EXPECT_EQ(body->GetLinearVelocity().y, 0.0f);
  EXPECT_EQ(body->GetAngularVelocity(), 0.0f);

  // One metre below the centre, a push to the right turns the body: (0, 1) x (1, 0) = -1.
  const float invI = 1.0f / body->GetInertia();
  circle.addImpulseForce({30, 0}, {10, 6});
  EXPECT_FLOAT_EQ(body->GetAngularVelocity(), -invI);
}

TEST_F(PhysicsShapeTest, AddRepulsionForceComparesTheThresholdWithTheSquaredDistance) {
  struct Case {
    float threshold;
    bool pushes;
  };
  // The point lies 60 px (2 m) to the left of the body: squared distance 4 m².
  const Case cases[] = {{5, true}, {4, false}, {3, false}, {-1, false}};
  const float h = 1.0f / 60.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    PhysicsCircle circle = circleAt300x150();
    putToSleep(circle);
    circle.addRepulsionForce({240, 150}, c.threshold, 3);
    EXPECT_EQ(circle.isSleeping(), !c.pushes);

    world.update();
    // The force is the 2 m offset times the strength 3, 6 N to the right, away from the point. On
    // pi kg for 1/60 s that is about 0.032 m/s.
    const float expected = c.pushes ? h * inverseMass(circle.body) * 2 * 3 : 0.0f;
    EXPECT_FLOAT_EQ(circle.body->GetLinearVelocity().x, expected);
    EXPECT_EQ(circle.body->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(circle.body->GetAngularVelocity(), 0.0f);
  }

  // On the body's own origin the push is zero, but the body is woken.
  PhysicsCircle circle = circleAt300x150();
  putToSleep(circle);
  // The squared distance 0 is below the threshold 1, so the push is carried out with a force of
  // zero.
  circle.addRepulsionForce({300, 150}, 1, 3);
  EXPECT_FALSE(circle.isSleeping());
  world.update();
  EXPECT_EQ(circle.body->GetLinearVelocity(), b2Vec2(0, 0));
}

// Forces act on dynamic bodies only; a kinematic body can sleep, so it shows that none of
// them wakes a body they do not act on.
TEST_F(PhysicsShapeTest, ForcesLeaveStaticAndKinematicBodiesAloneAndAsleep) {
  // Each of these would move a dynamic body at (10, 5): the impulse acts a metre off centre and
  // would turn it as well, and the threshold 5 is above the squared distance 4.
  const std::function<void(PhysicsShape&)> pushes[] = {
      [](PhysicsShape& s) {
        s.addForce({10, 0}, 2);
      },
      [](PhysicsShape& s) {
        s.addImpulseForce({30, 0}, {10, 6});
      },
      [](PhysicsShape& s) {
        s.addRepulsionForce({240, 150}, 5, 3);
      },
  };
  for (const b2BodyType type : {b2_staticBody, b2_kinematicBody}) {
    for (const auto& push : pushes) {
      PhysicsCircle circle = circleAt300x150();
      circle.body->SetType(type);
      // This has to follow SetType, which wakes the body.
      circle.body->SetAwake(false);
      // Read back instead of taken as false, so the check holds whether or not Box2D lets a static
      // body take the sleep flag.
      const bool wasAwake = circle.body->IsAwake();

      push(circle);
      EXPECT_EQ(circle.body->IsAwake(), wasAwake);
      world.update();
      EXPECT_EQ(circle.body->GetLinearVelocity(), b2Vec2(0, 0));
      EXPECT_EQ(circle.body->GetAngularVelocity(), 0.0f);
      EXPECT_EQ(circle.body->GetPosition(), b2Vec2(10, 5));
    }
  }
}

// An operation that meets an awake body must not restart its sleep timer: the body at rest
// still falls asleep after as many steps as when left alone.
TEST_F(PhysicsShapeTest, OperationsOnAnAwakeBodyKeepItsSleepTimer) {
  // Returns the step after which the body sleeps, or -1 if it is still awake after 1000. Each run
  // has a world of its own, so nothing from one run can disturb the next.
  auto stepsUntilAsleep = [](const std::function<void(PhysicsShape&)>& midway) {
    PhysicsWorld quiet;
    makeWorld(quiet, 0, 0);
    PhysicsCircle circle = dropCircle(quiet, 300, 150, 30);
    for (int step = 1; step <= 1000; ++step) {
      // Runs before the tenth update, when nine steps of rest have been counted; an empty function
      // leaves the run undisturbed.
      if (step == 10 && midway) midway(circle);
      quiet.update();
      if (circle.isSleeping()) return step;
    }
    return -1;
  };
  const int baseline = stepsUntilAsleep({});
  // If the body slept by step 10, the operation would not meet an awake body still counting
  // towards sleep, and the comparison would prove nothing. This also rejects the -1 of a body that
  // stayed awake.
  ASSERT_GT(baseline, 10);

  // None of these disturbs the body's rest: it is put where it already is, or given a force or
  // velocity of zero. A timer restarted at step 10 would make it sleep about nine steps late.
  const std::pair<const char*, std::function<void(PhysicsShape&)>> cases[] = {
      {"setPosition", [](PhysicsShape& s) { s.setPosition(300, 150); }},
      {"addForce zero",
       [](PhysicsShape& s) {
         s.addForce({0, 0}, 1);
       }},
      {"addRepulsionForce at origin",
       [](PhysicsShape& s) {
         s.addRepulsionForce({300, 150}, 1, 1);
       }},
      {"setVelocity zero", [](PhysicsShape& s) { s.setVelocity(0, 0); }},
      {"setDamping", [](PhysicsShape& s) { s.setDamping(0.5f); }},
      {"enableGravity", [](PhysicsShape& s) { s.enableGravity(true); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(stepsUntilAsleep(call), baseline);
  }
}

TEST_F(PhysicsShapeTest, SettingsChangedAfterSetupWaitForTheNextSetup) {
  PhysicsCircle circle;
  circle.setPhysics(1, 0.5f, 0.3f);
  circle.setup(world.getWorld(), 300, 150, 30);
  b2Body* first = circle.body;

  // The three setters after this replace its values one by one, so the next body must get 3, 0.2
  // and 0.8, not 2, 0.1 and 0.9.
  circle.setPhysics(2, 0.1f, 0.9f);
  circle.setBounce(0.2f);
  circle.setFriction(0.8f);
  circle.setDensity(3);
  circle.setFixedRotation(true);
  circle.setRotationFriction(0.7f);
  EXPECT_EQ(circle.density, 3.0f);
  EXPECT_EQ(circle.bounce, 0.2f);
  EXPECT_EQ(circle.friction, 0.8f);

  const b2Fixture* f = first->GetFixtureList();
  EXPECT_EQ(f->GetDensity(), 1.0f);
  EXPECT_EQ(f->GetRestitution(), 0.5f);
  EXPECT_EQ(f->GetFriction(), 0.3f);
  EXPECT_FALSE(first->IsFixedRotation());
  EXPECT_EQ(first->GetAngularDamping(), 0.0f);

  // The second setup makes a new body from the settings as they now stand, including the fixed
  // rotation and the 0.7, which becomes Box2D's angular damping.
  circle.setup(world.getWorld(), 600, 150, 30);
  const b2Fixture* g = circle.body->GetFixtureList();
  EXPECT_EQ(g->GetDensity(), 3.0f);
  EXPECT_EQ(g->GetRestitution(), 0.2f);
  EXPECT_EQ(g->GetFriction(), 0.8f);
  EXPECT_TRUE(circle.body->IsFixedRotation());
  EXPECT_EQ(circle.body->GetAngularDamping(), 0.7f);
}

TEST_F(PhysicsShapeTest, SetFilterDataReachesEveryFixtureButNotTheDefinition) {
  PhysicsCircle circle = circleAt300x150();
  b2CircleShape extra;
  extra.m_radius = 0.5f;
  extra.m_p.Set(1, 0);
  // Added through Box2D directly, so the shape's own code did not make this fixture; the filter
  // can reach it only by a walk over the body's list.
  circle.body->CreateFixture(&extra, 1);

  b2Filter filter;
  filter.categoryBits = 0x0004;
  filter.maskBits = 0x0002;
  filter.groupIndex = -3;
  circle.setFilterData(filter);

  int fixtures = 0;
  for (b2Fixture* f = circle.body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    ++fixtures;
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(f->GetFilterData().maskBits, 0x0002);
    EXPECT_EQ(f->GetFilterData().groupIndex, -3);
  }
  // Without the count, the loop would also pass over a list with just one fixture.
  EXPECT_EQ(fixtures, 2);
  // These are Box2D's default filter bits: the call changes the fixtures that exist and leaves the
  // definition as it was.
  EXPECT_EQ(circle.fixtureDef.filter.categoryBits, 0x0001);
  EXPECT_EQ(circle.fixtureDef.filter.maskBits, 0xFFFF);
}

TEST_F(PhysicsShapeTest, EnableGravitySwitchesTheBodyAndIsRememberedForLaterBodies) {
  world.setGravity(0, 10);
  PhysicsCircle floating = circleAt300x150();
  floating.enableGravity(false);
  stepSeconds(world, 1);
  EXPECT_EQ(floating.getPosition(), (Vec2f{300, 150}));

  // Turned back on, a body that fell asleep in the air wakes and falls.
  putToSleep(floating);
  // Waking is part of the job: Box2D does not move a sleeping body, so with just the gravity scale
  // restored it would hang in the air.
  floating.enableGravity(true);
  EXPECT_FALSE(floating.isSleeping());
  world.update();
  EXPECT_GT(floating.body->GetLinearVelocity().y, 0.0f);

  PhysicsCircle later;
  // There is no body yet, so the choice has to be kept in the shape until setup makes one.
  later.enableGravity(false);
  later.setPhysics(1, 0, 1);
  later.setup(world.getWorld(), 600, 150, 30);
  EXPECT_EQ(later.body->GetGravityScale(), 0.0f);
}

TEST_F(PhysicsShapeTest, CopiesShareOneBodyAndLeaveItWhenDestroyed) {
  PhysicsCircle source = circleAt300x150();
  {
    // A copy takes the pointer, not the body, so a move through either one shows in the other.
    // Neither copy in this block is marked alive, and the body outlasts both.
    PhysicsCircle copy = source;
    EXPECT_EQ(copy.body, source.body);
    EXPECT_EQ(copy.getPosition(), source.getPosition());
    copy.setPosition(600, 300);
    EXPECT_EQ(source.getPosition(), (Vec2f{600, 300}));

    PhysicsCircle assigned;
    assigned = copy;
    assigned.setPosition(90, 60);
    EXPECT_EQ(source.getPosition(), (Vec2f{90, 60}));
    EXPECT_EQ(assigned.radius, source.radius);
    EXPECT_EQ(assigned.blueLevel, source.blueLevel);
  }
  EXPECT_EQ(bodyCount(world), 1);
  EXPECT_EQ(source.getPosition(), (Vec2f{90, 60}));

  // Only a copy marked alive takes the body with it.
  {
    PhysicsCircle owner = source;
    // When owner goes out of scope it destroys the body that source shares, so nothing is read
    // through source afterwards, just the world's count. At most one of a set of copies should
    // carry this mark.
    owner.alive = true;
  }
  EXPECT_EQ(bodyCount(world), 0);
}

}  // namespace
