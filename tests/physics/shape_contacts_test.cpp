// What each shape hears of its contacts: touches with their points, normals and speeds, hits
// with their impulses, sensors, and what a subscriber may do once the step is over.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_contact.h"
#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "log_capture.h"
#include "param_names.h"
#include "physics_support.h"
#include "refused_values.h"

namespace {

using namespace testsupport;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

/// Every touch and hit one shape hears, in order.
struct Heard {
  explicit Heard(PhysicsShape& shape) {
    PhysicsShapeEvents& events = shape.events();
    events.touchStartEvents.subscribe([this](const void* sender, PhysicsTouch& touch) {
      starts.push_back(touch);
      senders.push_back(sender);
    });
    events.touchEndEvents.subscribe([this](const void* sender, PhysicsTouch& touch) {
      ends.push_back(touch);
      senders.push_back(sender);
    });
    events.hitEvents.subscribe([this](const void*, PhysicsHit& hit) { hits.push_back(hit); });
  }
  std::vector<PhysicsTouch> starts;
  std::vector<PhysicsTouch> ends;
  std::vector<PhysicsHit> hits;
  std::vector<const void*> senders;
};

/// A floor whose top runs along y = 580 px from x = 300 to 700.
struct Floor {
  const char* name;
  std::function<std::unique_ptr<PhysicsShape>(PhysicsWorld&)> make;
};

const Floor FLOORS[] = {
    {"StaticRect",
     [](PhysicsWorld& world) {
       auto floor = std::make_unique<PhysicsRect>();
       floor->setPhysics(0, 0, 0.5f);
       floor->setup(world, 500, 600, 400, 40);
       return std::unique_ptr<PhysicsShape>(std::move(floor));
     }},
    {"Edge",
     [](PhysicsWorld& world) {
       auto floor = std::make_unique<PhysicsEdge>();
       floor->setPhysics(0, 0, 0.5f);
       const std::vector<Vec2f> points{{300, 580}, {700, 580}};
       floor->setup(world, points);
       return std::unique_ptr<PhysicsShape>(std::move(floor));
     }},
};

class BoxLanding : public testing::TestWithParam<Floor> {
 protected:
  void SetUp() override {
    makeWorld(world, 0, 10);
    floor = GetParam().make(world);
    // 60 x 40 px, its bottom at 520 px: it falls 60 px (2 m) to the floor, flat.
    box.setPhysics(1, 0, 0.5f);
    box.setFixedRotation(true);
    box.setup(world, 500, 500, 60, 40);
  }

  /// Steps until the box has heard a touch begin; returns the box's fall speed (px/s) just
  /// before that step.
  float stepUntilTouch(const Heard& heard) {
    for (int step = 0; step < 300 && heard.starts.empty(); ++step) {
      speedBefore = metresToPixels(box.getVelocity().y);
      world.update();
    }
    return speedBefore;
  }

  PhysicsWorld world;
  std::unique_ptr<PhysicsShape> floor;
  PhysicsRect box;
  float speedBefore = 0;
};

TEST_P(BoxLanding, BothShapesHearTheTouchBeginAtTheBoxsCornersWithNormalsTowardsTheOther) {
  Heard byBox(box);
  Heard byFloor(*floor);
  const float speed = stepUntilTouch(byBox);

  ASSERT_EQ(byBox.starts.size(), 1u);
  ASSERT_EQ(byFloor.starts.size(), 1u);
  const PhysicsTouch& boxTouch = byBox.starts[0];
  const PhysicsTouch& floorTouch = byFloor.starts[0];
  EXPECT_TRUE(boxTouch.other == *floor);
  EXPECT_TRUE(floorTouch.other == box);
  EXPECT_EQ(byBox.senders[0], &world);
  for (const PhysicsTouch* touch : {&boxTouch, &floorTouch}) {
    ASSERT_EQ(touch->pointCount, 2u);
    // The points lie between the two surfaces, which overlap by a step's fall at most.
    const std::vector<Vec2f> points(touch->points.begin(), touch->points.end());
    EXPECT_THAT(points, UnorderedElementsAre(near({470, 580}, 4), near({530, 580}, 4)));
    EXPECT_NEAR(touch->points[0].y, touch->points[1].y, 0.01f);
    // The speed the box meets the floor at: the one it had before that step, or with the
    // step's gravity added when Box2D found the touch within the step (its time of impact).
    const float gravityInAStepPx = 30 * 10 / world.fps;
    EXPECT_GE(touch->approachSpeed, speed - 0.01f);
    EXPECT_LE(touch->approachSpeed, speed + gravityInAStepPx + 0.01f);
    // Fallen 2 m at 10 m/s²: about sqrt(2 g h) = 6.3 m/s, 190 px/s.
    EXPECT_NEAR(touch->approachSpeed, 30 * std::sqrt(2.0f * 10 * 2), 0.05f * 190);
  }
  EXPECT_THAT(boxTouch.normal, near({0, 1}, 1e-5f));
  EXPECT_THAT(floorTouch.normal, near({0, -1}, 1e-5f));
  EXPECT_TRUE(byBox.ends.empty());
  EXPECT_TRUE(byFloor.ends.empty());

  // Resting, then lifted away: the touch ends in the next step, and is heard after it.
  stepSeconds(world, 1);
  EXPECT_EQ(byBox.starts.size(), 1u);
  EXPECT_NEAR(box.getPosition().y, 560, 1);
  box.setPosition(500, 100);
  EXPECT_TRUE(byBox.ends.empty());
  world.update();
  ASSERT_EQ(byBox.ends.size(), 1u);
  ASSERT_EQ(byFloor.ends.size(), 1u);
  for (const PhysicsTouch* end : {&byBox.ends[0], &byFloor.ends[0]}) {
    EXPECT_EQ(end->pointCount, 0u);
    EXPECT_EQ(end->normal, (Vec2f{0, 0}));
    EXPECT_EQ(end->approachSpeed, 0);
  }
  EXPECT_TRUE(byBox.ends[0].other == *floor);
  EXPECT_TRUE(byFloor.ends[0].other == box);
}

TEST_P(BoxLanding, WhileItRestsTheBoxHearsHitsOfItsWeightTowardsTheFloor) {
  Heard byBox(box);
  stepSeconds(world, 1);
  ASSERT_FALSE(byBox.hits.empty());
  byBox.hits.clear();
  world.update();
  ASSERT_FALSE(byBox.hits.empty());
  float impulse = 0;
  for (const PhysicsHit& hit : byBox.hits) {
    EXPECT_TRUE(hit.other == *floor);
    EXPECT_THAT(hit.normal, near({0, 1}, 1e-5f));
    EXPECT_NEAR(hit.point.y, 580, 1);
    impulse += hit.impulse;
  }
  // What holds it up for one step: m·g·dt.
  EXPECT_NEAR(impulse, box.getMass() * 10 / world.fps, 0.05f * box.getMass() * 10 / world.fps);
}

INSTANTIATE_TEST_SUITE_P(Floors, BoxLanding, testing::ValuesIn(FLOORS), ByName());

TEST(ShapeHits, ABallMeetingAFloorAtAKnownSpeedIsHitWithItsMassTimesOnePlusBounceTimesSpeed) {
  struct Case {
    float speedMPerS;
    float bounce;
  };
  for (const Case c : {Case{5, 0}, Case{5, 0.5f}, Case{12, 0.8f}, Case{3, 1}}) {
    SCOPED_TRACE(testing::Message() << c.speedMPerS << " m/s, bounce " << c.bounce);
    PhysicsWorld world;
    makeWorld(world, 0, 0);
    PhysicsRect floor;
    floor.setPhysics(0, 0, 0);
    floor.setup(world, 500, 600, 400, 40);
    PhysicsCircle ball = dropCircle(world, 500, 540, 20, 1, c.bounce);
    ball.setVelocity(0, c.speedMPerS);
    Heard heard(ball);
    stepSeconds(world, 2);

    ASSERT_FALSE(heard.hits.empty());
    float impulse = 0;
    for (const PhysicsHit& hit : heard.hits) {
      EXPECT_TRUE(hit.other == floor);
      EXPECT_THAT(hit.normal, near({0, 1}, 1e-5f));
      // Between the surfaces, which overlap by up to a step's travel as they meet.
      EXPECT_THAT(hit.point, near({500, 580}, 4));
      impulse += hit.impulse;
    }
    const float expected = ball.getMass() * (1 + c.bounce) * c.speedMPerS;
    EXPECT_NEAR(impulse, expected, 0.05f * expected);
    EXPECT_NEAR(ball.getVelocity().y, -c.bounce * c.speedMPerS, 0.05f * c.speedMPerS);
  }
}

TEST(ShapeSensors, ABallFallsThroughASensorThatHearsItComeAndGoWithoutPoints) {
  for (const bool setAfterSetup : {false, true}) {
    SCOPED_TRACE(setAfterSetup ? "set after setup" : "set before setup");
    PhysicsWorld world;
    makeSandboxWorld(world);
    PhysicsRect sensor;
    sensor.setPhysics(0, 0, 0);
    if (!setAfterSetup) sensor.setSensor(true);
    sensor.setup(world, 500, 400, 200, 40);
    if (setAfterSetup) sensor.setSensor(true);
    PhysicsCircle ball = dropCircle(world, 500, 300, 10);
    ball.setVelocity(0, 5);
    Heard bySensor(sensor);
    Heard byBall(ball);
    stepSeconds(world, 1);

    EXPECT_GT(ball.getPosition().y, 430) << "the sensor held the ball";
    for (Heard* heard : {&bySensor, &byBall}) {
      ASSERT_EQ(heard->starts.size(), 1u);
      ASSERT_EQ(heard->ends.size(), 1u);
      EXPECT_EQ(heard->starts[0].pointCount, 0u);
      EXPECT_EQ(heard->starts[0].normal, (Vec2f{0, 0}));
      EXPECT_THAT(heard->hits, IsEmpty());
    }
    EXPECT_TRUE(bySensor.starts[0].other == ball);
    EXPECT_TRUE(bySensor.ends[0].other == ball);
    EXPECT_TRUE(byBall.starts[0].other == sensor);
  }
}

/// A ball dropped onto a block resting on the walls' floor: they touch within a second.
class ShapeEvents : public testing::Test {
 protected:
  void SetUp() override {
    makeSandboxWorld(world);
    block = dropCircle(world, 500, 700, 60, 0, 0);
    ball = dropCircle(world, 500, 500, 20, 1, 0);
  }

  PhysicsWorld world;
  PhysicsCircle block;
  PhysicsCircle ball;
};

TEST_F(ShapeEvents, EveryCopyHearsOneShapesEventsAndTheOtherIsTheToysOwnShape) {
  const PhysicsCircle copy = ball;
  PhysicsCircle other = block;
  std::vector<PhysicsShape> others;
  PhysicsCircle(copy).events().touchStartEvents.subscribe(
      [&](const void*, PhysicsTouch& touch) { others.push_back(touch.other); });
  stepSeconds(world, 1);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_TRUE(others[0] == block);
  EXPECT_TRUE(others[0] == other);
  EXPECT_FALSE(others[0] == ball);
  EXPECT_FALSE(others[0].alive);
  EXPECT_EQ(others[0].getBody(), block.getBody());
}

TEST_F(ShapeEvents, ShapesHearTheWallsAsOneShapeOverTheirBody) {
  std::vector<PhysicsShape> others;
  PhysicsCircle near = dropCircle(world, 200, 700, 20, 1, 0);
  PhysicsCircle far = dropCircle(world, 800, 600, 20, 1, 0);
  for (PhysicsCircle* falling : {&near, &far}) {
    falling->events().touchStartEvents.subscribe(
        [&](const void*, PhysicsTouch& touch) { others.push_back(touch.other); });
  }
  stepSeconds(world, 1);
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0].getBody(), world.groundBody);
  EXPECT_TRUE(others[0] == others[1]);
}

TEST_F(ShapeEvents, OnlyTheEventsSubscribedToAreRaised) {
  int ballStarts = 0;
  int blockEnds = 0;
  ball.events().touchStartEvents.subscribe([&](const void*, PhysicsTouch&) { ++ballStarts; });
  block.events().touchEndEvents.subscribe([&](const void*, PhysicsTouch&) { ++blockEnds; });
  stepSeconds(world, 1);
  EXPECT_EQ(ballStarts, 1);
  EXPECT_EQ(blockEnds, 0);
  ball.setPosition(100, 100);
  world.update();
  EXPECT_EQ(ballStarts, 1);
  EXPECT_EQ(blockEnds, 1);
}

/// A world that looks, after each touch begins and each contact is solved, whether anything
/// was recorded about the walls: their body gets a link (its user data) only once an event
/// naming them is recorded, and keeps it from then on.
class WatchedWorld : public PhysicsWorld {
 public:
  void BeginContact(b2Contact* contact) override {
    PhysicsWorld::BeginContact(contact);
    look();
  }
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
    PhysicsWorld::PostSolve(contact, impulse);
    look();
  }
  void look() {
    ++looks;
    const std::uintptr_t link = groundBody->GetUserData().pointer;
    if (link == 0) return;
    ++recordedAboutTheWalls;
    if (link != wallsLink) ++wallsLinks;
    wallsLink = link;
  }
  int looks = 0;
  int recordedAboutTheWalls = 0;
  /// How many links the walls were given over the run, and the latest.
  int wallsLinks = 0;
  std::uintptr_t wallsLink = 0;
};

TEST(ShapeEventsCost, AShapeWithoutSubscribersHasNothingRecordedForIt) {
  struct Case {
    const char* name;
    /// Null for a shape that never asks for its events.
    std::function<void(PhysicsShapeEvents&)> subscribe;
    bool recorded;
  };
  const Case cases[] = {
      {"NoEventsAskedFor", nullptr, false},
      {"EventsWithoutSubscribers", [](PhysicsShapeEvents&) {}, false},
      {"SubscribedAndUnsubscribed",
       [](PhysicsShapeEvents& e) {
         e.hitEvents.unsubscribe(e.hitEvents.subscribe([](const void*, PhysicsHit&) {}));
         e.touchStartEvents.unsubscribe(
             e.touchStartEvents.subscribe([](const void*, PhysicsTouch&) {}));
       },
       false},
      {"HearingHits",
       [](PhysicsShapeEvents& e) { e.hitEvents.subscribe([](const void*, PhysicsHit&) {}); }, true},
      {"HearingTouches",
       [](PhysicsShapeEvents& e) {
         e.touchStartEvents.subscribe([](const void*, PhysicsTouch&) {});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedWorld world;
    makeSandboxWorld(world);
    PhysicsCircle ball = dropCircle(world, 500, 700, 20, 1, 0);
    if (c.subscribe) c.subscribe(ball.events());
    stepSeconds(world, 1);
    EXPECT_GT(world.looks, 10);
    if (c.recorded) {
      EXPECT_GT(world.recordedAboutTheWalls, 0);
      // One link, kept while the walls are there, not one for each event.
      EXPECT_EQ(world.wallsLinks, 1);
    } else {
      EXPECT_EQ(world.recordedAboutTheWalls, 0);
    }
  }
}

TEST_F(ShapeEvents, ASubscriberMayDestroyMakeAndMoveWithoutRefusal) {
  PhysicsCircle bystander = dropCircle(world, 200, 700, 20);
  PhysicsCircle made;
  PhysicsJoint pin;
  std::vector<LogLine> lines;
  int bodiesAfter = -1;
  bool called = false;
  ball.events().touchStartEvents.subscribe([&](const void*, PhysicsTouch& touch) {
    if (std::exchange(called, true)) return;
    LogCapture log(platform::LogLevel::Verbose);
    touch.other.destroy();
    made.setPhysics(1, 0, 0);
    made.setup(world.getWorld(), 300, 300, 10);
    pin.setupRevolute(world, world.ground(), made, {300, 290});
    bystander.setPosition(800, 700);
    ball.setVelocity(0, -2);
    world.createBounds(10, 10, 100, 100);
    bodiesAfter = bodyCount(world);
    lines = log.lines;
  });
  const int before = bodyCount(world);
  stepSeconds(world, 1);
  ASSERT_TRUE(called);
  EXPECT_THAT(lines, IsEmpty());
  // The block went and the circle, the ground and the bounds came at once, not deferred.
  EXPECT_EQ(bodiesAfter, before - 1 + 3);
  EXPECT_EQ(block.getBody(), nullptr);
  EXPECT_TRUE(made.isBody());
  EXPECT_TRUE(pin.isJoint());
  EXPECT_NEAR(bystander.getPosition().x, 800, 1);
  stepSeconds(world, 1);
  EXPECT_NEAR(distance(pin.getAnchorA(), pin.getAnchorB()), 0, 0.5f);
}

TEST_F(ShapeEvents, TheWorldsOwnContactEventsStillRaiseWithTheFixtures) {
  std::vector<std::pair<b2Fixture*, b2Fixture*>> starts;
  std::vector<std::pair<b2Fixture*, b2Fixture*>> ends;
  world.contactStartEvents.subscribe(
      [&](const void*, PhysicsContactArgs& a) { starts.emplace_back(a.fixtureA, a.fixtureB); });
  world.contactEndEvents.subscribe(
      [&](const void*, PhysicsContactArgs& a) { ends.emplace_back(a.fixtureA, a.fixtureB); });
  int heard = 0;
  ball.events().touchStartEvents.subscribe([&](const void*, PhysicsTouch&) { ++heard; });
  stepSeconds(world, 1);
  b2Fixture* ballFixture = ball.getBody()->GetFixtureList();
  b2Fixture* blockFixture = block.getBody()->GetFixtureList();
  const auto betweenThem = [&](const std::pair<b2Fixture*, b2Fixture*>& p) {
    return (p.first == ballFixture && p.second == blockFixture) ||
           (p.first == blockFixture && p.second == ballFixture);
  };
  EXPECT_EQ(std::count_if(starts.begin(), starts.end(), betweenThem), 1);
  EXPECT_EQ(heard, 1);
  ball.destroy();
  EXPECT_EQ(std::count_if(
                ends.begin(), ends.end(),
                [&](const auto& p) { return p.first == blockFixture || p.second == blockFixture; }),
            1);
}

// A toy that destroys a shape in the world's own event and lets go of its last copy there:
// the body stays in the world until the step ends, and its contacts still name it.
TEST_F(ShapeEvents, AShapeDestroyedAndDroppedInsideAStepIsStillNamedByItsLastContacts) {
  std::optional<PhysicsCircle> dropped = ball;
  ball = PhysicsCircle();
  world.contactStartEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    if (!dropped) return;
    dropped->destroy();
    dropped.reset();
  });
  Heard byBlock(block);
  const int before = bodyCount(world);
  stepSeconds(world, 1);
  EXPECT_EQ(bodyCount(world), before - 1);
  ASSERT_EQ(byBlock.starts.size(), 1u);
  ASSERT_EQ(byBlock.ends.size(), 1u);
  EXPECT_EQ(byBlock.starts[0].other.getBody(), nullptr);
  EXPECT_TRUE(byBlock.starts[0].other == byBlock.ends[0].other);
}

TEST_F(ShapeEvents, ASubscriberThatMakesTheWorldAgainHearsNoMoreOfTheOldOne) {
  int heard = 0;
  const auto restart = [&](const void*, PhysicsTouch&) {
    ++heard;
    world.init();
  };
  ball.events().touchStartEvents.subscribe(restart);
  block.events().touchStartEvents.subscribe(restart);
  stepSeconds(world, 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(ball.getBody(), nullptr);
  EXPECT_EQ(bodyCount(world), 0);
}

TEST_F(ShapeEvents, EventsAskedForThroughACopyAreKeptByTheBodiesLaterSetupsMake) {
  int heard = 0;
  PhysicsCircle copy = ball;
  copy.events().touchStartEvents.subscribe([&](const void*, PhysicsTouch&) { ++heard; });
  ball.setup(world.getWorld(), 200, 650, 20);
  stepSeconds(world, 1);
  // The copy's body on the block, and the ball's new body on the floor.
  EXPECT_EQ(heard, 2);
}

}  // namespace
