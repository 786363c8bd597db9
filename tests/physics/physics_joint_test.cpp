// PhysicsJoint on a real b2World at the sandbox's settings: rods, springs and pins as they
// swing, lengths in pixels, the joint ending with its bodies or its world, and its drawing.
#include "ballpit/physics/physics_joint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/graphics.h"
#include "draw_support.h"
#include "log_capture.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Color;
using platform::LogLevel;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The sandbox's world: gravity 10 m/s² down, 30 steps per second, 40 and 20 iterations.
class PhysicsJointTest : public ::testing::Test {
 protected:
  void SetUp() override { makeSandboxWorld(world, 0, 10, false); }

  // Steps `seconds` of simulated time, calling `check` after every step.
  void stepChecking(float seconds, const std::function<void()>& check) {
    const int steps = static_cast<int>(std::lround(seconds * world.fps));
    for (int i = 0; i < steps; ++i) {
      world.update();
      check();
    }
  }

  int jointCount() { return world.getWorld()->GetJointCount(); }

  PhysicsWorld world;
};

// A pendulum let go level with its pivot, hung from a static circle or from the ground.
TEST_F(PhysicsJointTest, ARodKeepsItsLengthWithinOnePercentOverTenSecondsOfSwinging) {
  for (const bool fromGround : {false, true}) {
    SCOPED_TRACE(fromGround ? "from the ground" : "from a static circle");
    world.init();
    world.setGravity(0, 10);
    world.setFps(30);
    const PhysicsShape pivot = fromGround ? world.ground() : dropCircle(world, 500, 100, 10, 0);
    const PhysicsCircle bob = dropCircle(world, 700, 100, 15, 1);

    PhysicsJoint rod;
    rod.setupDistance(world, pivot, bob, {500, 100}, {700, 100});
    ASSERT_TRUE(rod.isJoint());
    EXPECT_NEAR(rod.getLength(), 200, 1e-3f);

    float worst = 0;
    float lowest = 0;
    float leftmost = 1024;
    stepChecking(10, [&] {
      worst = std::max(worst, std::abs(distance(rod.getAnchorA(), rod.getAnchorB()) - 200));
      lowest = std::max(lowest, bob.getPosition().y);
      leftmost = std::min(leftmost, bob.getPosition().x);
    });
    EXPECT_LT(worst, 2.0f);
    // It did swing: down through the bottom and up the far side.
    EXPECT_GT(lowest, 295);
    EXPECT_LT(leftmost, 350);
    // The pivot is where it was, and the rod still there.
    EXPECT_LT(distance(rod.getAnchorA(), {500, 100}), 1e-3f);
    EXPECT_NEAR(rod.getLength(), 200, 1e-3f);
  }
}

// A bob hung at the spring's rest length, let go: it drops, overshoots and comes back, about
// the point where the spring holds its weight, g / (2 pi f)² = 30.4 px lower at 0.5 Hz,
// whatever its mass; with critical damping it settles there without overshooting.
TEST_F(PhysicsJointTest, ASpringStretchesUnderItsLoadAndOscillatesAboutItsBalance) {
  struct Case {
    const char* name;
    float density;
    float dampingRatio;
  };
  const Case cases[] = {{"light, undamped", 1, 0},
                        {"heavy, undamped", 5, 0},
                        {"light, critically damped", 1, 1},
                        {"heavy, critically damped", 5, 1}};
  const float sag = 10 / std::pow(2 * platform::PI * 0.5f, 2.0f) * 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsCircle bob = dropCircle(world, 500, 250, 15, c.density);
    PhysicsJoint spring;
    spring.setupDistance(world, world.ground(), bob, {500, 150}, {500, 250}, 0.5f, c.dampingRatio);
    ASSERT_TRUE(spring.isJoint());
    EXPECT_NEAR(spring.getLength(), 100, 1e-3f);

    std::vector<float> lengths;
    stepChecking(6, [&] { lengths.push_back(distance(spring.getAnchorA(), spring.getAnchorB())); });
    const float longest = *std::max_element(lengths.begin(), lengths.end());
    // The second swing, a period of 2 s after the first.
    const float shortestLater = *std::min_element(lengths.begin() + 45, lengths.begin() + 75);
    if (c.dampingRatio == 0) {
      // Twice the sag, but for what Box2D's soft step takes out of each swing.
      EXPECT_GT(longest, 100 + 1.7f * sag);
      EXPECT_LT(longest, 100 + 2.05f * sag);
      EXPECT_LT(shortestLater, 100 + 0.5f * sag);
    } else {
      EXPECT_LT(longest, 100 + 1.1f * sag);
      EXPECT_NEAR(lengths.back(), 100 + sag, 0.05f * sag);
    }
    // The rest length is the spring's own, not its stretch.
    EXPECT_NEAR(spring.getLength(), 100, 1e-3f);
    bob.destroy();
  }
}

// Without gravity, a set length is the one the bodies settle at: a rod's at once, a damped
// spring's in a few seconds. Growing as well as shrinking, and from asleep.
TEST_F(PhysicsJointTest, SetLengthIsWhatGetLengthReadsAndWhatTheBodiesSettleAt) {
  struct Case {
    const char* name;
    float frequencyHz;
    float lengthPx;
  };
  const Case cases[] = {{"rod shortened", 0, 80},
                        {"rod lengthened", 0, 240},
                        {"spring shortened", 2, 80},
                        {"spring lengthened", 2, 240}};
  world.setGravity(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsCircle a = dropCircle(world, 300, 300, 10);
    PhysicsCircle b = dropCircle(world, 450, 300, 10);
    PhysicsJoint joint;
    joint.setupDistance(world, a, b, {300, 300}, {450, 300}, c.frequencyHz, 1);
    EXPECT_NEAR(joint.getLength(), 150, 1e-3f);
    a.body->SetAwake(false);
    b.body->SetAwake(false);

    joint.setLength(c.lengthPx);
    EXPECT_NEAR(joint.getLength(), c.lengthPx, 1e-3f);
    EXPECT_TRUE(a.body->IsAwake());
    EXPECT_TRUE(b.body->IsAwake());
    stepSeconds(world, 4);
    EXPECT_NEAR(distance(a.getPosition(), b.getPosition()), c.lengthPx, 0.01f * c.lengthPx);
    a.destroy();
    b.destroy();
  }
}

// Two discs in a chain from the ground, pinned at their rims, let go level: both pins hold
// while the chain swings and the discs turn.
TEST_F(PhysicsJointTest, APinKeepsItsBodiesTogetherAtTheAnchorWhileTheyMove) {
  const PhysicsCircle upper = dropCircle(world, 520, 200, 20);
  const PhysicsCircle lower = dropCircle(world, 560, 200, 20);
  PhysicsJoint top;
  top.setupRevolute(world, world.ground(), upper, {500, 200});
  PhysicsJoint middle;
  middle.setupRevolute(world, upper, lower, {540, 200});
  ASSERT_TRUE(top.isJoint());
  ASSERT_TRUE(middle.isJoint());

  float worstGap = 0;
  float lowest = 0;
  stepChecking(10, [&] {
    for (const PhysicsJoint* pin : {&top, &middle}) {
      worstGap = std::max(worstGap, distance(pin->getAnchorA(), pin->getAnchorB()));
    }
    lowest = std::max(lowest, lower.getPosition().y);
  });
  EXPECT_LT(worstGap, 0.5f);
  EXPECT_LT(distance(top.getAnchorA(), {500, 200}), 1e-3f);
  // The chain hung straight down at the bottom of its swing, 60 px below the top pin.
  EXPECT_GT(lowest, 255);
  // The anchor is each body's own point: the upper disc's rim stays 20 px from its centre.
  EXPECT_NEAR(distance(top.getAnchorB(), upper.getPosition()), 20, 0.01f);
  EXPECT_NEAR(distance(middle.getAnchorA(), upper.getPosition()), 20, 0.01f);
  EXPECT_NEAR(distance(middle.getAnchorB(), lower.getPosition()), 20, 0.01f);
}

TEST_F(PhysicsJointTest, LengthsAreForDistanceJointsOnly) {
  const PhysicsCircle a = dropCircle(world, 300, 300, 10);
  const PhysicsCircle b = dropCircle(world, 340, 300, 10);
  PhysicsJoint pin;
  pin.setupRevolute(world, a, b, {320, 300});
  LogCapture log;
  EXPECT_EQ(pin.getLength(), 0.0f);
  pin.setLength(10);
  EXPECT_THAT(log.lines,
              ElementsAre(errorLine("PhysicsJoint :: getLength : - not a distance joint -"),
                          errorLine("PhysicsJoint :: setLength : - not a distance joint -")));
  EXPECT_TRUE(pin.isJoint());
  EXPECT_NEAR(distance(pin.getAnchorA(), pin.getAnchorB()), 0, 1e-4f);
}

// Every call on a joint that has gone, with what it logs.
void expectEveryCallLogsThatTheJointHasGone(PhysicsJoint& joint) {
  LogCapture log;
  EXPECT_FALSE(joint.isJoint());
  EXPECT_EQ(joint.getJoint(), nullptr);
  EXPECT_EQ(joint.getLength(), 0.0f);
  joint.setLength(50);
  EXPECT_EQ(joint.getAnchorA(), (Vec2f{0, 0}));
  EXPECT_EQ(joint.getAnchorB(), (Vec2f{0, 0}));
  joint.destroy();
  FrameRecorder frame;
  EXPECT_THAT(frame.record([&] { joint.draw(); }), IsEmpty());
  const auto gone = [](const char* operation) {
    return errorLine(std::string("PhysicsJoint :: ") + operation + " : - joint is not defined -");
  };
  EXPECT_THAT(log.lines, ElementsAre(gone("getLength"), gone("setLength"), gone("getAnchorA"),
                                     gone("getAnchorB"), gone("destroy"), gone("draw")));
}

TEST_F(PhysicsJointTest, ANewJointIsNoJointAndSaysSoOnEveryCall) {
  PhysicsJoint joint;
  expectEveryCallLogsThatTheJointHasGone(joint);
}

// Destroying either body, through the shape or through Box2D, takes the joint along; every
// copy says so, and the other body stays.
TEST_F(PhysicsJointTest, DestroyingEitherBodyEndsTheJointOnEveryCopy) {
  struct Case {
    const char* name;
    bool first;
    bool throughBoxTwoD;
  };
  const Case cases[] = {{"first shape", true, false},
                        {"second shape", false, false},
                        {"first body through Box2D", true, true},
                        {"second body through Box2D", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsCircle a = dropCircle(world, 300, 300, 10);
    PhysicsCircle b = dropCircle(world, 400, 300, 10);
    PhysicsJoint joint;
    joint.setupDistance(world, a, b, {300, 300}, {400, 300});
    PhysicsJoint copy = joint;
    const PhysicsJoint copyOfCopy = copy;
    ASSERT_EQ(jointCount(), 1);

    PhysicsCircle& doomed = c.first ? a : b;
    PhysicsCircle& kept = c.first ? b : a;
    if (c.throughBoxTwoD) {
      world.getWorld()->DestroyBody(doomed.body);
    } else {
      doomed.destroy();
    }
    EXPECT_EQ(jointCount(), 0);
    EXPECT_FALSE(copyOfCopy.isJoint());
    EXPECT_FALSE(copy.isJoint());
    expectEveryCallLogsThatTheJointHasGone(joint);
    // The survivor moves on alone.
    stepSeconds(world, 0.5f);
    EXPECT_GT(kept.getPosition().y, 310);
    kept.destroy();
  }
}

TEST_F(PhysicsJointTest, DestroyEndsTheJointOnEveryCopyAndLeavesTheBodies) {
  const PhysicsCircle a = dropCircle(world, 300, 300, 10);
  const PhysicsCircle b = dropCircle(world, 400, 300, 10);
  PhysicsJoint joint;
  joint.setupRevolute(world, a, b, {350, 300});
  PhysicsJoint copy = joint;
  copy.destroy();
  EXPECT_EQ(jointCount(), 0);
  EXPECT_EQ(bodyCount(world), 2);
  expectEveryCallLogsThatTheJointHasGone(joint);
  expectEveryCallLogsThatTheJointHasGone(copy);
}

// Copies that outlive their world, freed by the PhysicsWorld's destruction or by a second
// init, read as gone without touching it (the sanitizer build would see a touch, or a leak).
TEST_F(PhysicsJointTest, AfterTheWorldHasGoneEveryCopyReadsAsGone) {
  for (const bool reinit : {false, true}) {
    SCOPED_TRACE(reinit ? "init again" : "world destroyed");
    auto own = std::make_unique<PhysicsWorld>();
    makeWorld(*own, 0, 10);
    const PhysicsCircle a = dropCircle(*own, 300, 300, 10);
    const PhysicsCircle b = dropCircle(*own, 400, 300, 10);
    PhysicsJoint rod;
    rod.setupDistance(*own, a, b, {300, 300}, {400, 300});
    PhysicsJoint pin;
    pin.setupRevolute(*own, own->ground(), a, {300, 300});
    const std::vector<PhysicsJoint> copies{rod, pin};
    own->update();

    if (reinit) {
      own->init();
    } else {
      own.reset();
    }
    for (const PhysicsJoint& copy : copies) EXPECT_FALSE(copy.isJoint());
    expectEveryCallLogsThatTheJointHasGone(rod);
    expectEveryCallLogsThatTheJointHasGone(pin);
    if (reinit) {
      EXPECT_EQ(own->getWorld()->GetJointCount(), 0);
      EXPECT_EQ(PhysicsJointTracker::of(own->getWorld()), &own->joints);
    }
  }
}

TEST_F(PhysicsJointTest, SetupWithoutWhatAJointNeedsLogsAndMakesNothing) {
  const PhysicsCircle a = dropCircle(world, 300, 300, 10);
  const PhysicsCircle b = dropCircle(world, 400, 300, 10);
  const PhysicsCircle noBody;
  PhysicsWorld before;
  PhysicsWorld other;
  makeWorld(other);
  const PhysicsCircle elsewhere = dropCircle(other, 400, 300, 10);
  PhysicsWorld* ours = &world;

  struct Case {
    const char* name;
    PhysicsWorld* world;
    const PhysicsShape* a;
    const PhysicsShape* b;
    LogLine line;
  };
  const Case cases[] = {
      {"a world before its init", &before, &a, &b, noticeLine("- must have a valid world -")},
      {"first shape without body", ours, &noBody, &b, errorLine("- body is not defined -")},
      {"second shape without body", ours, &a, &noBody, errorLine("- body is not defined -")},
      {"a shape in another world", ours, &a, &elsewhere,
       errorLine("- shapes are in another world -")},
      {"one body twice", ours, &a, &a, errorLine("- shapes are the same body -")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool distanceJoint : {true, false}) {
      const std::string operation = distanceJoint ? "setupDistance" : "setupRevolute";
      PhysicsJoint joint;
      LogCapture log(LogLevel::Verbose);
      if (distanceJoint) {
        joint.setupDistance(*c.world, *c.a, *c.b, {300, 300}, {400, 300});
      } else {
        joint.setupRevolute(*c.world, *c.a, *c.b, {350, 300});
      }
      LogLine expected = c.line;
      const std::string level = expected.level == LogLevel::Error ? "ERROR: " : "NOTICE: ";
      expected.line.insert(expected.line.find(level) + level.size(),
                           "PhysicsJoint :: " + operation + " : ");
      EXPECT_THAT(log.lines, ElementsAre(expected)) << operation;
      EXPECT_FALSE(joint.isJoint());
    }
  }
  EXPECT_EQ(jointCount(), 0);
  EXPECT_EQ(other.getWorld()->GetJointCount(), 0);
}

// Inside a step Box2D makes and destroys no joint: set-up is refused, and destroy takes the
// joint from every copy at once but from the world only once the step is over.
TEST_F(PhysicsJointTest, InsideAStepSetupIsRefusedAndDestroyWaitsForTheStepsEnd) {
  const PhysicsCircle floor = dropCircle(world, 300, 400, 50, 0);
  const PhysicsCircle ball = dropCircle(world, 300, 330, 15);
  PhysicsJoint joint;
  joint.setupDistance(world, world.ground(), ball, {100, 100}, {300, 330}, 0.1f);
  const PhysicsJoint copy = joint;
  ASSERT_TRUE(copy.isJoint());

  std::vector<LogLine> lines;
  int jointsInTheStep = -1;
  world.contactStartEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    if (jointsInTheStep >= 0) return;
    LogCapture log(LogLevel::Verbose);
    joint.setupRevolute(world, floor, ball, {300, 350});
    joint.destroy();
    EXPECT_FALSE(copy.isJoint());
    jointsInTheStep = jointCount();
    lines = log.lines;
  });
  stepSeconds(world, 1);
  EXPECT_THAT(lines,
              ElementsAre(errorLine("PhysicsJoint :: setupRevolute : - world is stepping -")));
  EXPECT_EQ(jointsInTheStep, 1);
  EXPECT_EQ(jointCount(), 0);
  EXPECT_EQ(copy.getJoint(), nullptr);
}

// A second set-up is a second joint: the first stays in the world for its copies.
TEST_F(PhysicsJointTest, ASecondSetupMakesASecondJointAndLeavesTheFirstToItsCopies) {
  const PhysicsCircle a = dropCircle(world, 300, 300, 10);
  const PhysicsCircle b = dropCircle(world, 400, 300, 10);
  PhysicsJoint joint;
  joint.setupDistance(world, a, b, {300, 300}, {400, 300});
  const PhysicsJoint first = joint;
  joint.setupRevolute(world, a, b, {350, 300});
  EXPECT_EQ(jointCount(), 2);
  ASSERT_TRUE(first.isJoint());
  EXPECT_NE(first.getJoint(), joint.getJoint());
  EXPECT_EQ(first.getJoint()->GetType(), e_distanceJoint);
  EXPECT_EQ(joint.getJoint()->GetType(), e_revoluteJoint);
}

// The ground is one fixtureless static body at the origin for the world's life.
TEST_F(PhysicsJointTest, TheGroundIsOneStaticBodyWithoutFixturesAtTheOrigin) {
  PhysicsWorld fresh;
  EXPECT_EQ(fresh.ground().body, nullptr);
  makeWorld(fresh);
  EXPECT_EQ(bodyCount(fresh), 0);
  const PhysicsShape ground = fresh.ground();
  ASSERT_NE(ground.body, nullptr);
  EXPECT_EQ(fresh.ground().body, ground.body);
  EXPECT_EQ(bodyCount(fresh), 1);
  EXPECT_EQ(ground.body->GetType(), b2_staticBody);
  EXPECT_EQ(ground.body->GetFixtureList(), nullptr);
  EXPECT_EQ(ground.body->GetPosition(), b2Vec2(0, 0));
  EXPECT_NE(ground.body, fresh.groundBody);
  fresh.init();
  EXPECT_EQ(bodyCount(fresh), 0);
  EXPECT_NE(fresh.ground().body, nullptr);
}

// A shape jointed to the ground still meets the walls: a spring pulls a ball towards a point
// under the floor, and the floor holds it.
TEST_F(PhysicsJointTest, AShapeJointedToTheGroundStillCollidesWithTheWalls) {
  world.createBounds(0, 0, 1024, 768);
  const PhysicsCircle ball = dropCircle(world, 500, 600, 20, 1, 0);
  PhysicsJoint spring;
  spring.setupDistance(world, world.ground(), ball, {500, 900}, {500, 600}, 1, 1);
  spring.setLength(1);
  stepSeconds(world, 3);
  EXPECT_NEAR(ball.getPosition().y, 768 - 20, 1.0f);
}

// The line runs between the anchors, in the joint's colour; the caller's style is kept.
TEST_F(PhysicsJointTest, DrawIsTheCanvasLineBetweenTheAnchorsInTheJointsColour) {
  const PhysicsCircle post = dropCircle(world, 100, 200, 10, 0);
  const PhysicsCircle bob = dropCircle(world, 300, 260, 10, 0);
  PhysicsJoint rod;
  rod.setupDistance(world, post, bob, {100.25f, 200}, {300, 260});
  EXPECT_EQ(rod.color, Color(255, 255, 255, 255));
  rod.color = Color(10, 20, 30, 128);

  FrameRecorder frame;
  const auto drawn = frame.record([&] {
    platform::setColor(Color(1, 2, 3));
    rod.draw();
    EXPECT_EQ(platform::getColor(), Color(1, 2, 3));
    EXPECT_FALSE(frame.canvas.alphaBlending());
  });
  FrameRecorder expected;
  const auto line = expected.record([&] {
    platform::enableAlphaBlending();
    platform::setColor(Color(10, 20, 30, 128));
    platform::line({100.25f, 200}, {300, 260});
  });
  ASSERT_EQ(line.size(), 6u);
  ASSERT_EQ(drawn.size(), line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].x, line[i].x);
    EXPECT_EQ(drawn[i].y, line[i].y);
    EXPECT_EQ(drawn[i].color, Color(10, 20, 30, 128));
  }
}

}  // namespace
