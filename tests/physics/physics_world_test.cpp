// PhysicsWorld on a real b2World: defaults, fixed stepping, gravity and waking, bounds,
// contact events, teardown and re-initialisation.
#include "ballpit/physics/physics_world.h"

#include <functional>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "log_capture.h"
#include "param_names.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Every contact event seen, in order.
struct ContactRecord {
  // True for a start event, false for an end event. The fixture pointers are only compared, never
  // followed, so a record may outlive its fixtures.
  bool begin;
  const void* sender;
  b2Fixture* fixtureA;
  b2Fixture* fixtureB;
};

class ContactRecorder {
 public:
  // The handlers capture `this` and are never unsubscribed, so a recorder must stay at its address
  // while its world can raise events. Declared after the world, it is destroyed first, which is
  // harmless because teardown raises no events, as TeardownFreesEverythingWithoutEvents checks.
  explicit ContactRecorder(PhysicsWorld& world) {
    world.contactStartEvents.subscribe([this](const void* sender, PhysicsContactArgs& args) {
      records.push_back({true, sender, args.fixtureA, args.fixtureB});
    });
    world.contactEndEvents.subscribe([this](const void* sender, PhysicsContactArgs& args) {
      records.push_back({false, sender, args.fixtureA, args.fixtureB});
    });
  }
  std::vector<ContactRecord> records;
};

// The bounds' fixtures in the order createBounds made them (Box2D lists the newest first).
std::vector<b2Fixture*> fixturesInCreationOrder(b2Body* body) {
  std::vector<b2Fixture*> fixtures;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    // Inserting at the front undoes Box2D's newest-first order. For bounds this makes index 0 the
    // right edge, 1 the left, 2 the top and 3 the bottom.
    fixtures.insert(fixtures.begin(), f);
  }
  return fixtures;
}

// Steps until `body` falls asleep; on step `at` (counting from 1) runs `midway` first.
int stepsUntilAsleep(PhysicsWorld& world, b2Body* body, int at = 0,
                     const std::function<void()>& midway = {}) {
  for (int step = 1; step <= 1000; ++step) {
    // Steps count from 1, so the default `at` of 0 never matches and `midway` is not run.
    if (step == at && midway) {
      EXPECT_TRUE(body->IsAwake()) << "the mid-way call must meet an awake body";
      midway();
    }
    world.update();
    if (!body->IsAwake()) return step;
  }
  // A body still awake after 1000 steps gives -1, which cannot be mistaken for a step count.
  return -1;
}

TEST(PhysicsWorldTest, BeforeInitEverythingIsAQuietNoOp) {
  // The verbose level makes even a notice show up, so an empty log proves that none of these calls
  // said anything.
  LogCapture log(platform::LogLevel::Verbose);
  PhysicsWorld world;
  world.update();
  world.setGravity(0, 10);
  world.wakeupShapes();
  world.createBounds(0, 0, 1024, 768);

  EXPECT_EQ(world.getWorld(), nullptr);
  EXPECT_FALSE(world.worldCreated);
  EXPECT_EQ(world.groundBody, nullptr);
  EXPECT_EQ(world.gravity, (platform::Vec3f{0, 0, 0}));
  EXPECT_EQ(world.debugRender.GetFlags(), 0u);
  EXPECT_TRUE(world.contactStartEvents.isEnabled());
  EXPECT_EQ(world.contactStartEvents.size(), 0u);
  EXPECT_TRUE(world.contactEndEvents.isEnabled());
  EXPECT_TRUE(log.lines.empty());
}

TEST(PhysicsWorldTest, InitCreatesTheWorldWithTheDefaults) {
  LogCapture log(platform::LogLevel::Verbose);
  PhysicsWorld world;
  world.init();

  ASSERT_NE(world.getWorld(), nullptr);
  // getWorld() returns a plain pointer to the world that the `world` member owns, so it must not
  // be deleted or kept past a second init.
  EXPECT_EQ(world.getWorld(), world.world.get());
  EXPECT_TRUE(world.worldCreated);
  EXPECT_EQ(world.getWorld()->GetGravity(), b2Vec2(0, 5));
  EXPECT_EQ(world.gravity, (platform::Vec3f{0, 5, 0}));
  EXPECT_EQ(world.fps, 60.0f);
  EXPECT_EQ(world.velocityIterations, 40);
  EXPECT_EQ(world.positionIterations, 20);
  EXPECT_TRUE(world.allowSleep);
  EXPECT_TRUE(world.getWorld()->GetAllowSleeping());
  EXPECT_EQ(world.groundBody, nullptr);
  EXPECT_EQ(world.getWorld()->GetBodyCount(), 0);
  EXPECT_EQ(world.debugRender.GetFlags(), static_cast<uint32>(b2Draw::e_shapeBit));
  EXPECT_EQ(world.debugRender.scale, 30.0f);
  EXPECT_THAT(log.lines, ElementsAre(noticeLine("- Box2D Created -")));
}

// One update advances a free body by exactly one step of 1 / fps seconds under gravity 5.
struct StepCase {
  const char* name;
  // Must call init itself, because the test drops a circle into the world straight afterwards.
  std::function<void(PhysicsWorld&)> configure;  // runs around init
  float expectedStep;
};

class PhysicsWorldStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsWorldStepTest, UpdateAdvancesOneFixedStep) {
  PhysicsWorld world;
  GetParam().configure(world);
  PhysicsCircle circle = dropCircle(world, 300, 150, 30);
  const float h = GetParam().expectedStep;

  world.update();
  // Box2D updates the velocity first and then moves the body with the new velocity. From rest at
  // 150 pixels (5 m), one step gives v = 5h and y = 5 + 5h². With h = 1/60 that is about 0.0833
  // m/s and 5.0014 m, not the 5 + 2.5h² of exact free fall.
  EXPECT_FLOAT_EQ(circle.body->GetLinearVelocity().y, 5.0f * h);
  EXPECT_FLOAT_EQ(circle.body->GetPosition().y, 5.0f + 5.0f * h * h);
  EXPECT_EQ(circle.body->GetLinearVelocity().x, 0.0f);

  // Every further call is the same step, however long it took to come.
  world.update();
  world.update();
  EXPECT_FLOAT_EQ(circle.body->GetLinearVelocity().y, 3 * 5.0f * h);
}

// init puts the rate back to 60, so setFps counts only when called after it. The third case pins
// this: 30 set beforehand still gives steps of 1/60.
INSTANTIATE_TEST_SUITE_P(Rates, PhysicsWorldStepTest,
                         ::testing::Values(StepCase{"DefaultIsSixtiethOfASecond",
                                                    [](PhysicsWorld& w) { w.init(); },
                                                    1.0f / 60.0f},
                                           StepCase{"SetFpsAfterInit",
                                                    [](PhysicsWorld& w) {
                                                      w.init();
                                                      w.setFps(30);
                                                    },
                                                    1.0f / 30.0f},
                                           StepCase{"SetFpsBeforeInitIsLost",
                                                    [](PhysicsWorld& w) {
                                                      w.setFps(30);
                                                      w.init();
                                                    },
                                                    1.0f / 60.0f}),
                         testsupport::ByName());

TEST(PhysicsWorldTest, SetGravityChangesTheWorldNotTheField) {
  const b2Vec2 cases[] = {{0, 10}, {0, 0}, {-10, 0}, {3.5f, -2}};
  for (const b2Vec2& g : cases) {
    PhysicsWorld world;
    world.init();
    world.setGravity(g.x, g.y);
    EXPECT_EQ(world.getWorld()->GetGravity(), g);
    // The field keeps the default that init stored, so code that needs the gravity in force must
    // ask the b2World.
    EXPECT_EQ(world.gravity, (platform::Vec3f{0, 5, 0}));
  }
}

TEST(PhysicsWorldTest, SetGravityAndWakeupWakeSleepingBodies) {
  // The worlds below already have zero gravity, so the second waker sets the value they have. It
  // must wake the bodies all the same, which rules out skipping the call when nothing changes.
  const std::function<void(PhysicsWorld&)> wakers[] = {
      [](PhysicsWorld& w) { w.setGravity(0, 10); },
      [](PhysicsWorld& w) { w.setGravity(0, 0); },
      [](PhysicsWorld& w) { w.wakeupShapes(); },
  };
  for (const auto& wake : wakers) {
    PhysicsWorld world;
    makeWorld(world, 0, 0);
    world.createBounds(0, 0, 1024, 768);
    PhysicsCircle a = dropCircle(world, 300, 150, 30);
    PhysicsCircle b = dropCircle(world, 600, 150, 30);
    a.body->SetAwake(false);
    b.body->SetAwake(false);

    wake(world);
    EXPECT_TRUE(a.body->IsAwake());
    EXPECT_TRUE(b.body->IsAwake());
  }
}

// Box2D hides the sleep timer, so it shows in how many steps a body at rest (no gravity, no
// contact) takes to fall asleep.
TEST(PhysicsWorldTest, WakingKeepsTheTimerOfAnAwakeBodyAndRestartsASleepingOne) {
  // Box2D lets a body sleep after half a second of rest, about 30 steps at 60 a second. Measuring
  // the count here saves the test from depending on the exact number.
  const int baseline = [] {
    PhysicsWorld world;
    makeWorld(world, 0, 0);
    PhysicsCircle circle = dropCircle(world, 300, 150, 30);
    return stepsUntilAsleep(world, circle.body);
  }();
  // Also catches the -1 of a body that never slept, and leaves room for a wake call half-way
  // through.
  ASSERT_GT(baseline, 10);

  const std::pair<const char*, std::function<void(PhysicsWorld&)>> wakers[] = {
      {"setGravity", [](PhysicsWorld& w) { w.setGravity(0, 0); }},
      {"wakeupShapes", [](PhysicsWorld& w) { w.wakeupShapes(); }},
  };
  for (const auto& waker : wakers) {
    SCOPED_TRACE(waker.first);
    const auto& wake = waker.second;
    PhysicsWorld world;
    makeWorld(world, 0, 0);
    PhysicsCircle circle = dropCircle(world, 300, 150, 30);
    // Waking an awake body must not delay its sleep. If the baseline were 30, the call would come
    // before step 15, and a restarted timer would give 14 + 30 = 44 steps instead of 30.
    EXPECT_EQ(stepsUntilAsleep(world, circle.body, baseline / 2, [&] { wake(world); }), baseline);

    ASSERT_FALSE(circle.body->IsAwake());
    wake(world);
    EXPECT_TRUE(circle.body->IsAwake());
    // After real sleep the timer starts from zero, so the full baseline is needed again. A timer
    // left as it was would send the body back to sleep almost at once.
    EXPECT_EQ(stepsUntilAsleep(world, circle.body), baseline);
  }
}

struct BoundsCase {
  float x, y, w, h;
  // Expected edges in metres: right, left, top, bottom.
  b2Vec2 edges[4][2];
};

TEST(PhysicsWorldTest, CreateBoundsMakesOneStaticBodyWithFourEdges) {
  // Pixels divided by 30 give metres: 1024 x 768 becomes about 34.13 x 25.6. In the second case x
  // runs from 30 to 30 + 90 = 120, so 1 to 4 m, and y from 60 to 180, so 2 to 6 m. Vertices are
  // compared exactly, so the literals must be the very floats the conversion yields.
  const BoundsCase cases[] = {
      {0,
       0,
       1024,
       768,
       {{{34.133335f, 0}, {34.133335f, 25.6f}},
        {{0, 0}, {0, 25.6f}},
        {{0, 0}, {34.133335f, 0}},
        {{0, 25.6f}, {34.133335f, 25.6f}}}},
      {30, 60, 90, 120, {{{4, 2}, {4, 6}}, {{1, 2}, {1, 6}}, {{1, 2}, {4, 2}}, {{1, 6}, {4, 6}}}},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
    PhysicsWorld world;
    world.init();
    world.createBounds(c.x, c.y, c.w, c.h);

    ASSERT_EQ(bodyCount(world), 1);
    b2Body* ground = world.getWorld()->GetBodyList();
    EXPECT_EQ(world.groundBody, ground);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_EQ(ground->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(ground->GetAngle(), 0.0f);

    const std::vector<b2Fixture*> fixtures = fixturesInCreationOrder(ground);
    ASSERT_EQ(fixtures.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const b2Fixture* f = fixtures[static_cast<std::size_t>(i)];
      ASSERT_EQ(f->GetType(), b2Shape::e_edge);
      // The cast is valid only because the assertion above has stopped the test for shapes of
      // other types.
      const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
      EXPECT_EQ(edge->m_vertex1, c.edges[i][0]);
      EXPECT_EQ(edge->m_vertex2, c.edges[i][1]);
      EXPECT_FALSE(edge->m_oneSided);
      EXPECT_EQ(f->GetDensity(), 0.0f);
      EXPECT_EQ(f->GetFriction(), 0.2f);
      EXPECT_EQ(f->GetRestitution(), 0.0f);
      EXPECT_FALSE(f->IsSensor());
    }
  }
}

TEST(PhysicsWorldTest, SecondCreateBoundsAddsABodyAndTheFirstKeepsColliding) {
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  world.createBounds(0, 0, 1024, 768);
  b2Body* first = world.groundBody;
  // Placed well to the right of the first bounds, so the circle dropped at x = 300 can land only
  // on the first body's floor.
  world.createBounds(2000, 0, 300, 300);

  EXPECT_EQ(bodyCount(world), 2);
  EXPECT_NE(world.groundBody, first);
  EXPECT_EQ(world.groundBody->GetType(), b2_staticBody);
  EXPECT_EQ(fixturesInCreationOrder(world.groundBody).size(), 4u);

  // With no bounce it falls 138 pixels (4.6 m) in about 0.96 s at gravity 10, leaving two seconds
  // to settle at 768 - 30 = 738.
  PhysicsCircle circle = dropCircle(world, 300, 600, 30, 1, 0);
  stepSeconds(world, 3);
  EXPECT_NEAR(circle.getPosition().y, 768 - 30, 1.0f);
}

TEST(PhysicsWorldTest, ContactsRaiseBeginAndEndWithTheWorldAsSender) {
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  world.createBounds(0, 0, 1024, 768);
  ContactRecorder recorder(world);
  b2Fixture* bottom = fixturesInCreationOrder(world.groundBody)[3];

  PhysicsCircle circle = dropCircle(world, 300, 600, 30);  // restitution 0.9: it bounces
  b2Fixture* disc = circle.body->GetFixtureList();
  // The first impact comes after about 0.96 s, so two seconds take in both the touch and the
  // rebound that ends it.
  stepSeconds(world, 2);

  ASSERT_GE(recorder.records.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ContactRecord& r = recorder.records[i];
    EXPECT_EQ(r.begin, i == 0);
    EXPECT_EQ(r.sender, &world);
    // Which of the two fixtures becomes A is Box2D's choice, so the pair is compared without
    // order.
    EXPECT_THAT((std::vector<b2Fixture*>{r.fixtureA, r.fixtureB}),
                UnorderedElementsAre(disc, bottom));
  }
}

// Gravity 10 down in 1024 x 768 bounds and a circle of 30 pixels radius placed on the floor,
// stepped once so that its contact with the floor exists. The circle's body is `world`'s.
PhysicsCircle restOnTheFloor(PhysicsWorld& world) {
  makeWorld(world, 0, 10);
  world.createBounds(0, 0, 1024, 768);
  PhysicsCircle circle = dropCircle(world, 300, 768 - 30, 30);
  // Box2D creates contacts while stepping, so before this call the contact list is still empty
  // although the circle touches the floor.
  world.update();
  return circle;
}

TEST(PhysicsWorldTest, ContactArgsCarryTheContactsFixturesInOrder) {
  PhysicsWorld world;
  PhysicsCircle circle = restOnTheFloor(world);
  b2Contact* contact = world.getWorld()->GetContactList();
  ASSERT_NE(contact, nullptr);

  // Subscribed after the step, so the real begin event is not recorded. The two callbacks are then
  // called by hand with a known contact, whose own A and B give the expected order.
  ContactRecorder recorder(world);
  world.BeginContact(contact);
  world.EndContact(contact);
  ASSERT_EQ(recorder.records.size(), 2u);
  for (const ContactRecord& r : recorder.records) {
    EXPECT_EQ(r.fixtureA, contact->GetFixtureA());
    EXPECT_EQ(r.fixtureB, contact->GetFixtureB());
  }
  EXPECT_TRUE(recorder.records[0].begin);
  EXPECT_FALSE(recorder.records[1].begin);
}

TEST(PhysicsWorldTest, DestroyingATouchingBodyRaisesEndContact) {
  PhysicsWorld world;
  PhysicsCircle circle = restOnTheFloor(world);
  ASSERT_TRUE(world.getWorld()->GetContactList()->IsTouching());

  ContactRecorder recorder(world);
  // Box2D ends a body's touching contacts while destroying it, so the event arrives inside this
  // call, without another step.
  circle.destroy();
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_FALSE(recorder.records[0].begin);
  EXPECT_EQ(recorder.records[0].sender, &world);
}

TEST(PhysicsWorldTest, TeardownFreesEverythingWithoutEvents) {
  // Declared before the world, so the handler that writes to it still has a live vector while the
  // world is torn down.
  std::vector<ContactRecord> records;
  auto world = std::make_unique<PhysicsWorld>();
  makeWorld(*world, 0, 10);
  world->createBounds(0, 0, 1024, 768);
  PhysicsCircle a = dropCircle(*world, 300, 768 - 30, 30);
  PhysicsCircle b = dropCircle(*world, 600, 768 - 30, 30);
  world->update();
  // Without a touching contact there would be nothing to end, and the empty record list below
  // would prove nothing.
  ASSERT_TRUE(world->getWorld()->GetContactList()->IsTouching());
  world->contactEndEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    records.push_back({false, nullptr, {}, {}});
  });

  world.reset();
  EXPECT_TRUE(records.empty());
}

TEST(PhysicsWorldTest, SecondInitFreesTheEarlierWorldAndResetsTheSettings) {
  LogCapture log(platform::LogLevel::Verbose);
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  world.createBounds(0, 0, 1024, 768);
  world.setFps(30);
  PhysicsCircle resting = dropCircle(world, 300, 768 - 30, 30);
  world.update();
  // The resting circle is already touching the floor, so an end event from freeing the old world
  // would be recorded here.
  ContactRecorder recorder(world);

  world.init();
  EXPECT_TRUE(recorder.records.empty());
  EXPECT_EQ(bodyCount(world), 0);
  EXPECT_EQ(world.groundBody, nullptr);
  EXPECT_EQ(world.fps, 60.0f);
  EXPECT_EQ(world.getWorld()->GetGravity(), b2Vec2(0, 5));
  // One creation notice for each init, and nothing logged about the world being replaced.
  EXPECT_EQ(log.lines.size(), 2u);

  // The new world reports its contacts to the same subscribers.
  world.createBounds(0, 0, 1024, 768);
  PhysicsCircle falling = dropCircle(world, 300, 700, 30);
  // The circle's lower edge starts 38 pixels (1.27 m) above the floor. Under the restored gravity
  // of 5 it lands after about 0.71 s, within the second stepped here.
  stepSeconds(world, 1);
  ASSERT_FALSE(recorder.records.empty());
  EXPECT_TRUE(recorder.records[0].begin);
}

}  // namespace
