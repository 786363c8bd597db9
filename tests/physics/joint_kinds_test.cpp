// The joint kinds beyond rods, springs and pins, on a real b2World at the sandbox's settings:
// what each holds, bit for bit what Box2D makes of the same definitions, the values refused,
// and the readers in pixels and degrees.
#include "ballpit/physics/physics_joint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/geometry.h"
#include "ballpit/platform/graphics.h"
#include "draw_support.h"
#include "log_capture.h"
#include "param_names.h"
#include "physics_support.h"
#include "refused_values.h"
#include "state_hash.h"
#include "world_snapshot.h"

namespace {

using namespace testsupport;
using platform::Color;
using platform::degToRad;
using platform::radToDeg;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// How far Box2D lets a joint's position drift before it corrects it: its linear slop in pixels
/// and its angular slop in degrees.
const float LINEAR_SLOP_PX = metresToPixels(b2_linearSlop);
// With Box2D's default settings and 30 px to the metre these come to 0.15 px and 2 degrees.
const float ANGULAR_SLOP_DEG = radToDeg(b2_angularSlop);

// Makes a box centred at (xPx, yPx) and returns its handle by value. Makers such as boxOnAnUpright
// let their handle go out of scope and the tests go on stepping the body, so a handle's end must
// not destroy its body.
PhysicsRect dropBox(PhysicsWorld& world, float xPx, float yPx, float widthPx, float heightPx,
                    float density = 1) {
  PhysicsRect box;
  // The physics values go in before `setup`, which makes the body; a density given later would
  // come too late for the masses the tests reckon with.
  box.setPhysics(density, 0, 0.5f);
  box.setup(world, xPx, yPx, widthPx, heightPx);
  return box;
}

// Takes the length with `std::hypot` because squaring the test axes leaves the float range: 1e30
// squared overflows to infinity and 1e-30 squared falls to 0. (1e30, 1e30) still comes out as
// about (0.707, 0.707). The vector must not be zero, or this divides by 0.
Vec2f unit(Vec2f v) {
  const float length = std::hypot(v.x, v.y);
  return {v.x / length, v.y / length};
}

// With a unit vector as one argument this is the length of the other along it, which is how a
// displacement is split into its parts along and across an axis.
float dot(Vec2f a, Vec2f b) { return a.x * b.x + a.y * b.y; }

// The sandbox's world without walls: gravity 10 m/s² down, 30 steps a second.
class JointKinds : public ::testing::Test {
 protected:
  // Google Test runs this on a new fixture object before each TEST_F, so nothing carries over
  // between tests; the tests that loop over cases have to clear up between passes themselves.
  void SetUp() override { makeSandboxWorld(world, 0, 10, false); }

  // Steps `seconds` of simulated time, calling `check` after every step.
  void stepChecking(float seconds, const std::function<void()>& check) {
    // Rounded rather than cut off, so that a product landing just under a whole number does not
    // lose a step: 1.5 s at 30 steps a second is 45 steps.
    const int steps = static_cast<int>(std::lround(seconds * world.fps));
    for (int i = 0; i < steps; ++i) {
      // The check comes after the update, so it sees the state each step ends in and not the state
      // at set-up. A force applied in `check` therefore acts from the following step on.
      world.update();
      check();
    }
  }

  PhysicsWorld world;
};

// A box pinned to the ground at its corner swings with a heavy bar welded to its side: the
// rigid weld keeps their angle within 1°, a soft one bends under the bar's weight.
TEST_F(JointKinds, AWeldKeepsItsBodiesAngleUnderLoadAndASoftOneBends) {
  // A frequency of 0 asks for the rigid weld, anything above 0 for an angular spring.
  for (const float frequencyHz : {0.0f, 1.0f}) {
    SCOPED_TRACE(frequencyHz == 0 ? "rigid" : "soft");
    // Start the second frequency from a fresh world, so that the rigid pair of the first pass is
    // not in the way at the same place, then give it the same gravity and step rate as SetUp did.
    world.init();
    world.setGravity(0, 10);
    world.setFps(30);
    // The box spans 400 to 440 across and 200 to 240 down, so the pin at (400, 200) is its
    // top-left corner and the weld at (440, 220) the middle of its right side.
    const PhysicsRect box = dropBox(world, 420, 220, 40, 40);
    // The bar spans 440 to 520 across, touching the box at the weld. Its 1600 px² equal the box's,
    // so at density 5 it weighs five times as much and hangs out to one side, which loads the
    // weld.
    const PhysicsRect bar = dropBox(world, 480, 220, 80, 20, 5);
    PhysicsJoint pin;
    pin.setupRevolute(world, world.ground(), box, {400, 200});
    PhysicsJoint weld;
    weld.setupWeld(world, box, bar, {440, 220}, frequencyHz, 0.2f);
    ASSERT_TRUE(weld.isJoint());

    // The worst values over the whole swing are kept, because a weld that gave way and recovered
    // would look right in the last step.
    float worstBend = 0;
    float worstGap = 0;
    float turned = 0;
    stepChecking(5, [&] {
      worstBend = std::max(worstBend, std::abs(bar.getRotation() - box.getRotation()));
      worstGap = std::max(worstGap, distance(weld.getAnchorA(), weld.getAnchorB()));
      turned = std::max(turned, std::abs(box.getRotation()));
    });
    // Shows that the load was there: a pair that hardly swung would keep its angle whatever the
    // weld did.
    EXPECT_GT(turned, 60);
    if (frequencyHz == 0) {
      // The rigid weld has to hold both the angle between the bodies and the place where they
      // meet.
      EXPECT_LT(worstBend, 1);
      EXPECT_LT(worstGap, 0.5f);
    } else {
      // Box2D's soft weld springs the angle alone, so bending is what tells it from the rigid one.
      EXPECT_GT(worstBend, 5);
    }
  }
}

// A box slides along an axis from the ground while gravity and a push across the axis act on
// it: it keeps to the line within 0.5 px and does not turn.
TEST_F(JointKinds, APrismaticKeepsItsBodyOnTheAxisWhilePushedAcrossIt) {
  // Axes whose square leaves the float range, either way, among them.
  for (const Vec2f axis :
       {Vec2f{1, 1}, Vec2f{-2, 1}, Vec2f{0, 5}, Vec2f{1e30f, 1e30f}, Vec2f{-1e-30f, 0}}) {
    SCOPED_TRACE(testing::Message() << "axis (" << axis.x << ", " << axis.y << ")");
    world.init();
    world.setGravity(0, 10);
    world.setFps(30);
    // At 30 px to the metre the box is 1 m square, so with density 1 it weighs 1 kg and gravity
    // pulls it with 10 N.
    const PhysicsRect box = dropBox(world, 500, 300, 30, 30);
    PhysicsJoint slider;
    // The axis is handed over at its raw length; the joint has to bring it to length 1 itself, or
    // the translations compared below would come out scaled.
    slider.setupPrismatic(world, world.ground(), box, {500, 300}, axis);
    ASSERT_TRUE(slider.isJoint());
    // Translation counts from where the body stood at set-up.
    EXPECT_EQ(slider.getTranslation(), 0);

    const Vec2f along = unit(axis);
    // The axis turned by a right angle: (0.707, 0.707) gives (-0.707, 0.707). Movement along it is
    // error, movement along the axis is free.
    const Vec2f across{-along.y, along.x};
    float worstOff = 0;
    float worstTurn = 0;
    float worstTranslation = 0;
    stepChecking(1.5f, [&] {
      // Box2D clears forces after a step, so the push is renewed after every one. At 40 N it is
      // four times the box's weight, and `true` keeps the box awake to feel it.
      box.getBody()->ApplyForceToCenter({across.x * 40, across.y * 40}, true);
      // The displacement is taken from the body's own position, so that the joint's reading is
      // checked against something other than itself.
      const Vec2f moved{box.getPosition().x - 500, box.getPosition().y - 300};
      worstOff = std::max(worstOff, std::abs(dot(moved, across)));
      worstTurn = std::max(worstTurn, std::abs(box.getRotation()));
      // Compares signed values before taking the size of the difference, so a translation counted
      // in the wrong direction along the axis fails too.
      worstTranslation =
          std::max(worstTranslation, std::abs(slider.getTranslation() - dot(moved, along)));
    });
    EXPECT_LT(worstOff, 0.5f);
    EXPECT_LT(worstTurn, 0.1f);
    EXPECT_LT(worstTranslation, 0.01f);
    // Gravity's share along the axis moved it far.
    if (along.y > 0.4f) {
      // The last axis is level, so gravity moves nothing along it and it is left out. The flattest
      // of the others, (-2, 1), has a y of 0.447: 4.47 m/s² for 1.5 s is about 5 m, or 150 px.
      EXPECT_GT(std::abs(slider.getTranslation()), 40);
    }
  }
}

// Each joint with limits driven into one of them, by gravity or by its motor: it stops there
// and never passes it by more than Box2D's slop.
struct LimitCase {
  // Goes into the test's name, where Google Test takes only letters, digits and underscores.
  const char* name;
  // Builds the bodies and the joint in the world it is given, without limits or motor, which the
  // test then adds.
  std::function<PhysicsJoint(PhysicsWorld&)> make;
  // Limits are in degrees for a revolute joint and in pixels for a sliding one. Each case has its
  // lower limit below 0 and its upper above it, so the joint starts inside its range.
  float lower;
  float upper;
  /// The motor's speed, 0 for none; it drives towards the lower limit.
  float motorSpeed;
  /// Where it comes to rest.
  float resting;
  // In the same units as the limits, so an angular joint takes the angular slop and a sliding one
  // the linear.
  float slop;
  /// The joint's position in the units of its limits.
  float (PhysicsJoint::*position)() const;
};

// Without this Google Test would print the raw bytes of the struct in its messages.
std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

// The bar reaches from 400 to 460, so the pin holds its left end and gravity swings the other end
// down. On a screen with y pointing down that is a growing angle, towards the upper limit.
PhysicsJoint barPinnedAtItsEnd(PhysicsWorld& world) {
  const PhysicsRect bar = dropBox(world, 430, 200, 60, 10);
  PhysicsJoint pin;
  pin.setupRevolute(world, world.ground(), bar, {400, 200});
  return pin;
}

// The axis points down the screen, so falling counts as positive translation: gravity brings the
// box to the upper limit, and it takes a motor to reach the lower.
PhysicsJoint boxOnAnUpright(PhysicsWorld& world) {
  const PhysicsRect box = dropBox(world, 500, 300, 30, 30);
  PhysicsJoint slider;
  slider.setupPrismatic(world, world.ground(), box, {500, 300}, {0, 1});
  return slider;
}

// At 0.5 Hz the spring alone would let the wheel sag 10 / (2 pi 0.5)² = 1.01 m, about 30 px. That
// is well beyond the case's upper limit of 10 px, so it is the limit that stops it.
PhysicsJoint wheelOnASoftSpring(PhysicsWorld& world) {
  const PhysicsCircle wheel = dropCircle(world, 500, 300, 15);
  PhysicsJoint axle;
  axle.setupWheel(world, world.ground(), wheel, {500, 300}, {0, 1}, 0.5f, 0.2f);
  return axle;
}

class JointLimits : public ::testing::TestWithParam<LimitCase> {};

// Runs one case in two stretches: three seconds with the limits on, watched step by step, then one
// second with them off, which shows that it was the limits and not the spring or the motor that
// held the joint.
TEST_P(JointLimits, HoldTheJointWithinThemAtBoxTwoDsSlop) {
  const LimitCase& c = GetParam();
  PhysicsWorld world;
  makeSandboxWorld(world, 0, 10, false);
  PhysicsJoint joint = c.make(world);
  ASSERT_TRUE(joint.isJoint());
  // A joint comes without limits from its set-up; `setLimits` both stores them and turns them on.
  EXPECT_FALSE(joint.hasLimits());
  joint.setLimits(c.lower, c.upper);
  EXPECT_TRUE(joint.hasLimits());
  // The strength of 1000 far exceeds the weight of these small bodies, so the motor presses hard
  // against the limit it drives into.
  if (c.motorSpeed != 0) joint.setMotor(c.motorSpeed, 1000);

  // Both extremes start at 0, the joint's position at set-up.
  float lowest = 0;
  float highest = 0;
  for (int i = 0; i < 3 * 30; ++i) {
    world.update();
    // Read after each step, so that a joint that shot past its limit and came back is caught as
    // well.
    lowest = std::min(lowest, (joint.*c.position)());
    highest = std::max(highest, (joint.*c.position)());
  }
  EXPECT_GE(lowest, c.lower - c.slop);
  EXPECT_LE(highest, c.upper + c.slop);
  // Being within range is not enough: the joint must have reached the limit the case drives it to
  // and have stayed there.
  EXPECT_NEAR((joint.*c.position)(), c.resting, c.slop);

  // Without its limits it goes on past them.
  joint.enableLimits(false);
  EXPECT_FALSE(joint.hasLimits());
  stepSeconds(world, 1);
  // Five slops, 10 degrees or 0.75 px, cannot be mistaken for a joint still resting on its limit.
  // The slider driven at -120 px/s, for one, goes some 120 px on in this second.
  EXPECT_GT(std::abs((joint.*c.position)() - c.resting), 5 * c.slop);
}

// The driven cases get to their limits early in the three seconds: -90 degrees a second reaches
// -30 in a third of a second, and -120 px a second reaches -40 in the same time.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JointLimits,
    testing::Values(LimitCase{"RevoluteFallingOntoItsUpper", barPinnedAtItsEnd, -20, 45, 0, 45,
                              ANGULAR_SLOP_DEG, &PhysicsJoint::getAngle},
                    LimitCase{"RevoluteDrivenOntoItsLower", barPinnedAtItsEnd, -30, 10, -90, -30,
                              ANGULAR_SLOP_DEG, &PhysicsJoint::getAngle},
                    LimitCase{"PrismaticFallingOntoItsUpper", boxOnAnUpright, -40, 60, 0, 60,
                              LINEAR_SLOP_PX, &PhysicsJoint::getTranslation},
                    LimitCase{"PrismaticDrivenOntoItsLower", boxOnAnUpright, -40, 60, -120, -40,
                              LINEAR_SLOP_PX, &PhysicsJoint::getTranslation},
                    LimitCase{"WheelSaggingOntoItsUpper", wheelOnASoftSpring, -5, 10, 0, 10,
                              LINEAR_SLOP_PX, &PhysicsJoint::getTranslation}),
    ByName());

// Each motor, strong enough, turns or slides its body at its speed, and a new speed at run time
// takes over; measured from the bodies' own velocities.
struct MotorCase {
  const char* name;
  std::function<PhysicsJoint(PhysicsWorld&)> make;
  // In degrees a second for the revolute and the wheel, in pixels a second for the prismatic.
  float speed;
  /// The speed of b against a, from the bodies, in the motor's units.
  std::function<float(const PhysicsJoint&)> measured;
};

std::ostream& operator<<(std::ostream& out, const MotorCase& c) { return out << c.name; }

// The turning speed of b relative to a, read from the bodies so that it does not depend on the
// joint's own `getSpeed`. Where a is the ground, a's part is 0.
float turnOf(const PhysicsJoint& joint) {
  b2Joint* j = joint.getJoint();
  return radToDeg(j->GetBodyB()->GetAngularVelocity() - j->GetBodyA()->GetAngularVelocity());
}

class JointMotors : public ::testing::TestWithParam<MotorCase> {};

// Checks the speed twice over, from the bodies and from the joint's reader, then changes it while
// the joint runs and checks that the motor follows.
TEST_P(JointMotors, ReachTheirSpeedAndTakeANewOneAtRunTime) {
  const MotorCase& c = GetParam();
  PhysicsWorld world;
  makeSandboxWorld(world, 0, 10, false);
  PhysicsJoint joint = c.make(world);
  ASSERT_TRUE(joint.isJoint());
  EXPECT_FALSE(joint.isMotorEnabled());
  joint.setMotor(c.speed, 1000);
  EXPECT_TRUE(joint.isMotorEnabled());

  stepSeconds(world, 1);
  // Half a percent of the wanted speed, so 0.45 degrees a second at 90.
  EXPECT_NEAR(c.measured(joint), c.speed, 0.005f * std::abs(c.speed));
  EXPECT_NEAR(joint.getSpeed(), c.speed, 0.005f * std::abs(c.speed));

  // The new speed has the other sign, 90 becoming -45, so the motor must brake and turn back. The
  // strength given to `setMotor` has to stay in force for that.
  joint.setMotorSpeed(-c.speed / 2);
  stepSeconds(world, 0.5f);
  EXPECT_NEAR(c.measured(joint), -c.speed / 2, 0.005f * std::abs(c.speed));
  // Changing the speed must leave the motor's on/off state alone.
  EXPECT_TRUE(joint.isMotorEnabled());
  joint.enableMotor(false);
  EXPECT_FALSE(joint.isMotorEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JointMotors,
    testing::Values(MotorCase{"Revolute",
                              [](PhysicsWorld& world) {
                                const PhysicsCircle disc = dropCircle(world, 500, 300, 20);
                                PhysicsJoint pin;
                                // Pinned at its centre, the disc gets no turning force from
                                // gravity, so its speed is the motor's work.
                                pin.setupRevolute(world, world.ground(), disc, {500, 300});
                                return pin;
                              },
                              90, turnOf},
                    MotorCase{
                        "Prismatic",
                        [](PhysicsWorld& world) {
                          const PhysicsRect box = dropBox(world, 500, 300, 30, 30);
                          PhysicsJoint slider;
                          // The axis is level, so gravity does not act along it, and it has length
                          // 2, so a joint using it unscaled would not run at 60 px a second.
                          slider.setupPrismatic(world, world.ground(), box, {500, 300}, {2, 0});
                          return slider;
                        },
                        60,
                        [](const PhysicsJoint& joint) {
                          // The axis is the world's x and the ground stands still, so the box's x
                          // velocity is the sliding speed. Box2D gives it in metres a second.
                          return metresToPixels(
                              joint.getJoint()->GetBodyB()->GetLinearVelocity().x);
                        }},
                    MotorCase{"Wheel",
                              [](PhysicsWorld& world) {
                                const PhysicsCircle wheel = dropCircle(world, 500, 300, 20);
                                PhysicsJoint axle;
                                // The axis stands upright and so takes the wheel's weight on the
                                // spring, while the motor turns the wheel about its centre without
                                // being loaded by it.
                                axle.setupWheel(world, world.ground(), wheel, {500, 300}, {0, 1});
                                return axle;
                              },
                              180, turnOf}),
    ByName());

// The screen's y points down, so Box2D's positive turn is clockwise there: a pinned bar driven
// at a positive speed swings its free end down.
TEST_F(JointKinds, APositiveMotorSpeedTurnsClockwiseOnTheScreen) {
  // Without gravity the motor is alone in turning the bar, so the direction seen is the motor's.
  world.setGravity(0, 0);
  const PhysicsRect bar = dropBox(world, 430, 200, 60, 10);
  PhysicsJoint pin;
  pin.setupRevolute(world, world.ground(), bar, {400, 200});
  pin.setMotor(90, 1000);
  stepSeconds(world, 0.5f);
  // The bar's centre lies 30 px from the pin. After half a second at 90 degrees a second it has
  // turned 45 degrees, which puts it at 200 + 30 sin 45° = 221; turned the other way it would be
  // at 179.
  EXPECT_GT(bar.getPosition().y, 210);
  EXPECT_NEAR(bar.getRotation(), 45, 1);
  EXPECT_NEAR(pin.getAngle(), 45, 1);
}

// A wheel hung from the ground on a damped spring settles g / (2 pi f)² below its set-up,
// whatever its mass; a spring retuned at run time settles where its own frequency puts it.
TEST_F(JointKinds, AWheelsSpringSagsUnderItsLoadByItsFrequency) {
  struct Case {
    const char* name;
    float frequencyHz;
    float density;
    float retunedHz;
  };
  const Case cases[] = {{"1 Hz, light, to 0.5 Hz", 1, 1, 0.5f},
                        {"1 Hz, heavy, to 2 Hz", 1, 5, 2},
                        {"0.5 Hz, light, to 1 Hz", 0.5f, 1, 1}};
  // The spring's stiffness is worked out from the mass, so the mass cancels out of the sag and the
  // frequency is left. It comes to 7.6 px at 1 Hz, 30.4 px at 0.5 Hz and 1.9 px at 2 Hz.
  const auto sagPx = [](float hz) {
    return metresToPixels(10 / std::pow(2 * platform::PI * hz, 2.0f));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases differ in density so that a stiffness not scaled by the mass would show as a
    // different sag.
    PhysicsCircle wheel = dropCircle(world, 500, 300, 15, c.density);
    PhysicsJoint axle;
    // Box2D's wheel takes its axis as it is: the layer's must make it of length 1.
    axle.setupWheel(world, world.ground(), wheel, {500, 300}, {0, 3}, c.frequencyHz, 1);
    ASSERT_TRUE(axle.isJoint());
    // A damping ratio of 1 is critical damping, so the wheel comes to rest without swinging, well
    // within five seconds even at 0.5 Hz.
    stepSeconds(world, 5);
    EXPECT_NEAR(axle.getTranslation(), sagPx(c.frequencyHz), 0.03f * sagPx(c.frequencyHz));
    // Retuned on the running joint: the wheel moves from its old resting place to the new one, and
    // translation is still counted from the set-up.
    axle.setSpring(c.retunedHz, 1);
    stepSeconds(world, 5);
    EXPECT_NEAR(axle.getTranslation(), sagPx(c.retunedHz), 0.03f * sagPx(c.retunedHz));
    // The cases share one world, so the wheel goes before the next is dropped in the same place.
    // Box2D removes a body's joints along with it.
    wheel.destroy();
  }
}

// A ball on a slack rope falls exactly as a free ball beside it until the rope is taut; from
// then on the rope never grows past its length. Shortened, it pulls the ball in; lengthened, it
// lets it fall freely again.
TEST_F(JointKinds, ARopeNeverPassesItsLengthButSlackensFreely) {
  // The ball hangs 60 px across and 80 px down from the rope's anchor, which is 100 px away, so a
  // rope of 150 px starts slack.
  const PhysicsCircle ball = dropCircle(world, 560, 180, 10);
  // Same height and size as the ball on the rope, and far enough to the side that the two do not
  // touch.
  const PhysicsCircle free = dropCircle(world, 760, 180, 10);
  PhysicsJoint rope;
  rope.setupRope(world, world.ground(), ball, {500, 100}, {560, 180}, 150);
  ASSERT_TRUE(rope.isJoint());
  EXPECT_EQ(rope.getLength(), 150);
  const auto ropeSpan = [&] { return distance(rope.getAnchorA(), rope.getAnchorB()); };

  int slackSteps = 0;
  // Slack lasts until the ball has fallen about 57 px, roughly 19 steps. The bound of 60 ends the
  // loop should the rope not tighten at all.
  while (ropeSpan() < 150 - LINEAR_SLOP_PX && slackSteps < 60) {
    // Compared exactly and before the update, so the step in which the rope goes taut is not
    // included. A slack rope must add no force whatever, not merely a small one.
    EXPECT_EQ(ball.getPosition().y, free.getPosition().y);
    EXPECT_EQ(ball.getPosition().x - 560, free.getPosition().x - 760);
    world.update();
    ++slackSteps;
  }
  // Shows that there was a slack stretch to compare; together with the bound below it also shows
  // that the rope did tighten.
  EXPECT_GT(slackSteps, 5);
  EXPECT_LT(slackSteps, 60);

  float longest = 0;
  stepChecking(5, [&] { longest = std::max(longest, ropeSpan()); });
  EXPECT_LE(longest, 150 + LINEAR_SLOP_PX);
  // The rope has to be pulled to its full length, or the upper bound would say nothing.
  EXPECT_GT(longest, 150 - LINEAR_SLOP_PX);

  rope.setLength(100);
  EXPECT_EQ(rope.getLength(), 100);
  // Time for the rope to pull the ball in from 150 to 100 px; the length is measured after that.
  stepSeconds(world, 2);
  // It still holds the 150 px or so of the longer rope and would fail the new bound.
  longest = 0;
  stepChecking(2, [&] { longest = std::max(longest, ropeSpan()); });
  EXPECT_LE(longest, 100 + LINEAR_SLOP_PX);

  // The ball is now about 100 px from the anchor, so the rope has 100 px of slack and cannot touch
  // it in the next step.
  rope.setLength(200);
  const Vec2f before = ball.getPosition();
  // Velocities are in metres a second, unlike positions, so a step of free fall adds 10 / 30 =
  // 0.333.
  const float fallingBefore = ball.getVelocity().y;
  world.update();
  // One step of free fall: gravity's whole step of speed.
  EXPECT_NEAR(ball.getVelocity().y - fallingBefore, 10.0f / 30, 1e-5f);
  EXPECT_NE(ball.getPosition(), before);
}

// Two boxes over two pulleys: the heavier goes down, the other up, and lengthA + ratio ×
// lengthB stays as at set-up.
TEST_F(JointKinds, APulleyKeepsLengthAPlusRatioTimesLengthB) {
  for (const float ratio : {1.0f, 2.0f}) {
    SCOPED_TRACE(ratio);
    // About 3.6 kg against 1 kg, so the heavy box goes down at both ratios.
    PhysicsRect heavy = dropBox(world, 300, 400, 40, 40, 2);
    PhysicsRect light = dropBox(world, 600, 400, 30, 30);
    const Vec2f pulleyA{300, 100};
    const Vec2f pulleyB{600, 100};
    PhysicsJoint pulley;
    // Each anchor is the middle of its box's top side, at 400 - 20 = 380 and 400 - 15 = 385,
    // straight below its pulley.
    pulley.setupPulley(world, heavy, light, pulleyA, pulleyB, {300, 380}, {600, 385}, ratio);
    ASSERT_TRUE(pulley.isJoint());
    // Box2D's own pulley definition lets the joined bodies collide, so the layer has to turn that
    // off for its joints to behave alike.
    EXPECT_FALSE(pulley.getJoint()->GetCollideConnected());
    // Measured from the anchors' present places on the bodies, so it notices the bodies drifting
    // from what the joint believes.
    const auto total = [&] {
      return distance(pulley.getAnchorA(), pulleyA) +
             ratio * distance(pulley.getAnchorB(), pulleyB);
    };
    const float atSetup = total();
    // The ropes measure 280 and 285 px, giving 565 at ratio 1 and 850 at ratio 2.
    EXPECT_NEAR(atSetup, 280 + ratio * 285, 1e-3f);

    float worst = 0;
    stepChecking(1.5f, [&] { worst = std::max(worst, std::abs(total() - atSetup)); });
    EXPECT_LT(worst, LINEAR_SLOP_PX);
    const float fell = heavy.getPosition().y - 400;
    EXPECT_GT(fell, 40);
    // At ratio 2 the light box rises half as far as the heavy one falls.
    EXPECT_NEAR(400 - light.getPosition().y, fell / ratio, 1);
    // Both ratios use the same world and the same places, so the bodies go, and the pulley with
    // them, before the next pass.
    heavy.destroy();
    light.destroy();
  }
}

// ---------------------------------------------------------------------------------------------
// Bit for bit: each kind made through the layer, and the same joint made directly with Box2D
// from the same numbers in metres and radians, in a copy of the same bodies, step to identical
// bodies.

/// A plain Box2D world with a copy of every body of `from`, made in the same order, so that
/// Box2D steps both alike.
class BoxTwoDsCopy {
 public:
  // Must be built after the bodies and before the joints and the first step: contacts, sleep and
  // joints are not carried over. Order matters because Box2D works through its lists one after
  // another, and floats added in another order give other last bits.
  explicit BoxTwoDsCopy(const b2World& from) : world(from.GetGravity()) {
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = from.GetBodyList(); b != nullptr; b = b->GetNext()) bodies.push_back(b);
    // Box2D lists the newest first.
    for (auto b = bodies.rbegin(); b != bodies.rend(); ++b) copies[*b] = copy(**b);
  }

  // Throws if the shape's body was not yet in the world when the copy was made.
  b2Body* of(const PhysicsShape& shape) { return copies.at(shape.getBody()); }

  // Open to the tests, which put the joints into it and step it themselves.
  b2World world;

 private:
  // Hands over the values through the same definitions Box2D makes bodies from. What is not set
  // here keeps the definition's default; a new body is awake, for one.
  b2Body* copy(const b2Body& body) {
    b2BodyDef def;
    def.type = body.GetType();
    def.position = body.GetPosition();
    def.angle = body.GetAngle();
    def.linearVelocity = body.GetLinearVelocity();
    def.angularVelocity = body.GetAngularVelocity();
    def.linearDamping = body.GetLinearDamping();
    def.angularDamping = body.GetAngularDamping();
    def.fixedRotation = body.IsFixedRotation();
    def.bullet = body.IsBullet();
    def.gravityScale = body.GetGravityScale();
    b2Body* made = world.CreateBody(&def);
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
      fixtures.push_back(f);
    }
    // A body also lists its newest fixture first, so they are made again from the back to keep
    // their order.
    for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f) {
      b2FixtureDef fixture;
      // The pointer reaches into the other world, which is fine here because Box2D clones the
      // shape when it creates the fixture.
      fixture.shape = (*f)->GetShape();
      fixture.density = (*f)->GetDensity();
      fixture.friction = (*f)->GetFriction();
      fixture.restitution = (*f)->GetRestitution();
      fixture.restitutionThreshold = (*f)->GetRestitutionThreshold();
      fixture.filter = (*f)->GetFilterData();
      fixture.isSensor = (*f)->IsSensor();
      made->CreateFixture(&fixture);
    }
    return made;
  }

  // From each body of the world copied to its twin, filled once by the constructor.
  std::map<const b2Body*, b2Body*> copies;
};

/// The ground, a box and a disc beside it, both free to fall.
struct BoxAndDisc {
  // Members are set up in the order they are declared, so the bodies come into the world as
  // ground, box, disc. The box ends at x = 420 and the disc begins at 465, so they start 45 px
  // apart.
  explicit BoxAndDisc(PhysicsWorld& world)
      : ground(world.ground()),
        box(dropBox(world, 400, 300, 40, 40)),
        disc(dropCircle(world, 480, 300, 15)) {}
  PhysicsShape ground;
  PhysicsRect box;
  PhysicsCircle disc;
};

/// The scene's bodies in the copy.
struct Bodies {
  b2Body* ground;
  b2Body* box;
  b2Body* disc;
};

// The copy's points go through the same conversion as the layer's, so a difference between the two
// worlds cannot come from rounding pixels to metres.
b2Vec2 m(Vec2f px) { return pixelsToMetres(px); }

// A case gives the same joints twice, once in pixels and degrees through the layer and once in
// metres and radians to Box2D. The lists must match in length and order, since the order of the
// joints affects how they are solved.
struct ExactCase {
  const char* name;
  /// Makes the joints through the layer.
  std::function<std::vector<PhysicsJoint>(PhysicsWorld&, const BoxAndDisc&)> ours;
  /// Makes the same joints in the copy, in the same order.
  std::function<std::vector<b2Joint*>(b2World&, const Bodies&)> boxTwoDs;
  /// What each does halfway, if anything.
  std::function<void(std::vector<PhysicsJoint>&)> oursHalfway;
  // Called whenever `oursHalfway` is set, so the two are given together or both left null; calling
  // an empty `std::function` throws.
  std::function<void(std::vector<b2Joint*>&)> boxTwoDsHalfway;
};

std::ostream& operator<<(std::ostream& out, const ExactCase& c) { return out << c.name; }

/// The box pinned to the ground at its top-left corner, so that what hangs from it swings.
PhysicsJoint ourPin(PhysicsWorld& world, const BoxAndDisc& s) {
  // The box is 40 px square around (400, 300), which puts its corner at (380, 280).
  PhysicsJoint pin;
  pin.setupRevolute(world, s.ground, s.box, {380, 280});
  return pin;
}

b2Joint* boxTwoDsPin(b2World& world, const Bodies& b) {
  b2RevoluteJointDef def;
  // `Initialize` works out the anchors in each body's own frame and the angle between them from
  // where the bodies stand, so it has to run before the first step.
  def.Initialize(b.ground, b.box, m({380, 280}));
  return world.CreateJoint(&def);
}

const ExactCase EXACT_CASES[] = {
    {"RevoluteWithLimitsAndMotor",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint pin = ourPin(world, s);
       // The layer sets limits and motor on the finished joint, the copy puts them in the
       // definition. No step lies between, so the two must amount to the same.
       pin.setLimits(-30, 45);
       pin.setMotor(60, 5);
       return std::vector{pin};
     },
     [](b2World& world, const Bodies& b) {
       b2RevoluteJointDef def;
       def.Initialize(b.ground, b.box, m({380, 280}));
       def.enableLimit = true;
       def.lowerAngle = degToRad(-30);
       def.upperAngle = degToRad(45);
       def.enableMotor = true;
       def.motorSpeed = degToRad(60);
       // Torques and forces go over unchanged, while angles, lengths and speeds are converted.
       def.maxMotorTorque = 5;
       return std::vector{world.CreateJoint(&def)};
     },
     [](std::vector<PhysicsJoint>& j) { j[0].setMotorSpeed(-90); },
     [](std::vector<b2Joint*>& j) {
       static_cast<b2RevoluteJoint*>(j[0])->SetMotorSpeed(degToRad(-90));
     }},
    {"PrismaticWithLimitsAndMotor",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint slider;
       slider.setupPrismatic(world, s.ground, s.box, {400, 300}, {1, 2});
       slider.setLimits(-20, 60);
       slider.setMotor(30, 50);
       return std::vector{slider};
     },
     [](b2World& world, const Bodies& b) {
       b2Vec2 axis(1, 2);
       // The layer has to arrive at the same last bit of the unit axis as Box2D's own `Normalize`,
       // or the two boxes drift apart.
       axis.Normalize();
       b2PrismaticJointDef def;
       def.Initialize(b.ground, b.box, m({400, 300}), axis);
       def.enableLimit = true;
       def.lowerTranslation = pixelsToMetres(-20);
       def.upperTranslation = pixelsToMetres(60);
       def.enableMotor = true;
       def.motorSpeed = pixelsToMetres(30);
       def.maxMotorForce = 50;
       return std::vector{world.CreateJoint(&def)};
     },
     [](std::vector<PhysicsJoint>& j) { j[0].enableLimits(false); },
     [](std::vector<b2Joint*>& j) { static_cast<b2PrismaticJoint*>(j[0])->EnableLimit(false); }},
    {"WheelWithSpringLimitsAndMotor",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint axle;
       // No spring is given, so this takes the layer's defaults; the copy spells them out as 4 Hz
       // and a damping ratio of 0.7.
       axle.setupWheel(world, s.ground, s.disc, {480, 300}, {0, 1});
       axle.setLimits(-10, 20);
       axle.setMotor(180, 10);
       return std::vector{axle};
     },
     [](b2World& world, const Bodies& b) {
       b2WheelJointDef def;
       def.Initialize(b.ground, b.disc, m({480, 300}), {0, 1});
       // Turns frequency and damping ratio into stiffness and damping by the masses of the two
       // bodies. It needs the bodies with their fixtures already on them.
       b2LinearStiffness(def.stiffness, def.damping, 4, 0.7f, b.ground, b.disc);
       def.enableLimit = true;
       def.lowerTranslation = pixelsToMetres(-10);
       def.upperTranslation = pixelsToMetres(20);
       def.enableMotor = true;
       def.motorSpeed = degToRad(180);
       def.maxMotorTorque = 10;
       return std::vector{world.CreateJoint(&def)};
     },
     [](std::vector<PhysicsJoint>& j) {
       j[0].setSpring(1, 0.2f);
       j[0].setMotorSpeed(-90);
     },
     [](std::vector<b2Joint*>& j) {
       auto* wheel = static_cast<b2WheelJoint*>(j[0]);
       float stiffness = 0;
       float damping = 0;
       // Worked out anew, since Box2D's joint stores stiffness and damping and not the frequency
       // they came from.
       b2LinearStiffness(stiffness, damping, 1, 0.2f, wheel->GetBodyA(), wheel->GetBodyB());
       wheel->SetStiffness(stiffness);
       wheel->SetDamping(damping);
       wheel->SetMotorSpeed(degToRad(-90));
     }},
    {"RigidWeldOnAPin",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint pin = ourPin(world, s);
       PhysicsJoint weld;
       // The weld's point lies in the gap between the bodies: it joins their frames, and they need
       // not touch.
       weld.setupWeld(world, s.box, s.disc, {440, 300});
       return std::vector{pin, weld};
     },
     [](b2World& world, const Bodies& b) {
       b2Joint* pin = boxTwoDsPin(world, b);
       b2WeldJointDef def;
       // The definition's stiffness stays at its default of 0, which Box2D takes as rigid.
       def.Initialize(b.box, b.disc, m({440, 300}));
       return std::vector{pin, world.CreateJoint(&def)};
     },
     nullptr, nullptr},
    {"SoftWeldOnAPinRetuned",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint pin = ourPin(world, s);
       PhysicsJoint weld;
       weld.setupWeld(world, s.box, s.disc, {440, 300}, 2, 0.3f);
       return std::vector{pin, weld};
     },
     [](b2World& world, const Bodies& b) {
       b2Joint* pin = boxTwoDsPin(world, b);
       b2WeldJointDef def;
       def.Initialize(b.box, b.disc, m({440, 300}));
       b2AngularStiffness(def.stiffness, def.damping, 2, 0.3f, b.box, b.disc);
       return std::vector{pin, world.CreateJoint(&def)};
     },
     [](std::vector<PhysicsJoint>& j) { j[1].setSpring(0, 0); },
     [](std::vector<b2Joint*>& j) {
       static_cast<b2WeldJoint*>(j[1])->SetStiffness(0);
       static_cast<b2WeldJoint*>(j[1])->SetDamping(0);
     }},
    {"RopeShortenedHalfway",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint rope;
       // The anchors are 50 px and 80 px apart, about 94 px in all, so the rope starts slack at
       // 120 px and is pulled in when it is cut to 90.
       rope.setupRope(world, s.ground, s.disc, {430, 220}, {480, 300}, 120);
       return std::vector{rope};
     },
     [](b2World& world, const Bodies& b) {
       b2DistanceJointDef def;
       def.Initialize(b.ground, b.disc, m({430, 220}), m({480, 300}));
       // `Initialize` makes a rod, with both limits at the distance between the anchors. A minimum
       // of 0 lets the rope go slack, and the maximum caps it.
       def.minLength = 0;
       def.maxLength = pixelsToMetres(120);
       def.length = pixelsToMetres(120);
       return std::vector{world.CreateJoint(&def)};
     },
     [](std::vector<PhysicsJoint>& j) { j[0].setLength(90); },
     [](std::vector<b2Joint*>& j) {
       static_cast<b2DistanceJoint*>(j[0])->SetMaxLength(pixelsToMetres(90));
       static_cast<b2DistanceJoint*>(j[0])->SetLength(pixelsToMetres(90));
     }},
    {"Pulley",
     [](PhysicsWorld& world, const BoxAndDisc& s) {
       PhysicsJoint pulley;
       pulley.setupPulley(world, s.box, s.disc, {400, 150}, {480, 150}, {400, 280}, {480, 285},
                          1.5f);
       return std::vector{pulley};
     },
     [](b2World& world, const Bodies& b) {
       b2PulleyJointDef def;
       def.Initialize(b.box, b.disc, m({400, 150}), m({480, 150}), m({400, 280}), m({480, 285}),
                      1.5f);
       // The layer's joints keep their bodies from colliding, the pulley's too.
       def.collideConnected = false;
       return std::vector{world.CreateJoint(&def)};
     },
     nullptr, nullptr},
};

class BitForBit : public ::testing::TestWithParam<ExactCase> {};

// Builds both worlds side by side, steps them in turn and compares the outcome exactly. The steps
// between the two must match in time and iterations, since either would change the last bits.
TEST_P(BitForBit, TheLayersJointStepsAsBoxTwoDsOwnFromTheSameDefinition) {
  const ExactCase& c = GetParam();
  PhysicsWorld world;
  makeSandboxWorld(world, 0, 10, false);
  const BoxAndDisc scene(world);
  // Taken while the world holds the bodies and no joints yet; the joints are then made separately
  // on each side.
  BoxTwoDsCopy copy(*world.getWorld());
  const Bodies bodies{copy.of(scene.ground), copy.of(scene.box), copy.of(scene.disc)};

  std::vector<PhysicsJoint> ours = c.ours(world, scene);
  std::vector<b2Joint*> theirs = c.boxTwoDs(copy.world, bodies);
  ASSERT_EQ(world.getWorld()->GetJointCount(), copy.world.GetJointCount());
  for (const PhysicsJoint& joint : ours) ASSERT_TRUE(joint.isJoint());

  // Three seconds. Falling freely that long is 45 m, or 1350 px, which is what the last check
  // below measures the higher of the two bodies against.
  constexpr int STEPS = 90;
  for (int i = 0; i < STEPS; ++i) {
    if (i == STEPS / 2 && c.oursHalfway) {
      // Both sides change between the same two steps, after 45 of the 90; a step's difference
      // would already set them apart.
      c.oursHalfway(ours);
      c.boxTwoDsHalfway(theirs);
    }
    world.update();
    copy.world.Step(1.0f / world.fps, world.velocityIterations, world.positionIterations);
  }
  for (const PhysicsShape* shape : {static_cast<const PhysicsShape*>(&scene.box),
                                    static_cast<const PhysicsShape*>(&scene.disc)}) {
    const b2Body* body = shape->getBody();
    const b2Body* twin = copy.of(*shape);
    // Exact comparison is meant: a tolerance would hide a constant or conversion that is only
    // nearly the same.
    EXPECT_EQ(body->GetPosition().x, twin->GetPosition().x);
    EXPECT_EQ(body->GetPosition().y, twin->GetPosition().y);
    EXPECT_EQ(body->GetAngle(), twin->GetAngle());
  }
  EXPECT_EQ(worldStateHash(*world.getWorld()), worldStateHash(copy.world));
  // The joints did act: the box and the disc did not both merely fall for three seconds.
  EXPECT_LT(std::min(scene.box.getPosition().y, scene.disc.getPosition().y),
            300 + metresToPixels(0.5f * 10 * 9) - 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitForBit, testing::ValuesIn(EXACT_CASES), ByName());

// ---------------------------------------------------------------------------------------------
// Refusals: each bad value, on each call that takes it, gives exactly its Error and changes
// nothing, neither in the world nor in any joint.

/// The settings of every joint of `world`, in the world's order.
std::vector<float> jointSettings(b2World& world) {
  // A flat list of numbers, so that two readings can be compared with one `==`. It shows a setter
  // that stored part of its values before refusing the rest, which leaves the bodies untouched.
  std::vector<float> s;
  for (b2Joint* j = world.GetJointList(); j != nullptr; j = j->GetNext()) {
    // The type leads each joint's entries, so joints of different kinds cannot pass for one
    // another by having like numbers.
    s.push_back(static_cast<float>(j->GetType()));
    switch (j->GetType()) {
      case e_revoluteJoint: {
        auto* r = static_cast<b2RevoluteJoint*>(j);
        // On/off flags count as settings too and go in as 0 or 1.
        s.insert(s.end(), {r->GetLowerLimit(), r->GetUpperLimit(), float(r->IsLimitEnabled()),
                           r->GetMotorSpeed(), r->GetMaxMotorTorque(), float(r->IsMotorEnabled())});
        break;
      }
      case e_prismaticJoint: {
        auto* p = static_cast<b2PrismaticJoint*>(j);
        s.insert(s.end(), {p->GetLowerLimit(), p->GetUpperLimit(), float(p->IsLimitEnabled()),
                           p->GetMotorSpeed(), p->GetMaxMotorForce(), float(p->IsMotorEnabled())});
        break;
      }
      case e_wheelJoint: {
        auto* w = static_cast<b2WheelJoint*>(j);
        s.insert(s.end(), {w->GetLowerLimit(), w->GetUpperLimit(), float(w->IsLimitEnabled()),
                           w->GetMotorSpeed(), w->GetMaxMotorTorque(), float(w->IsMotorEnabled()),
                           w->GetStiffness(), w->GetDamping()});
        break;
      }
      case e_weldJoint: {
        auto* w = static_cast<b2WeldJoint*>(j);
        s.insert(s.end(), {w->GetStiffness(), w->GetDamping()});
        break;
      }
      case e_distanceJoint: {
        auto* d = static_cast<b2DistanceJoint*>(j);
        s.insert(s.end(), {d->GetLength(), d->GetMinLength(), d->GetMaxLength(), d->GetStiffness(),
                           d->GetDamping()});
        break;
      }
      case e_pulleyJoint: {
        auto* p = static_cast<b2PulleyJoint*>(j);
        s.insert(s.end(), {p->GetRatio(), p->GetLengthA(), p->GetLengthB()});
        break;
      }
      // Other kinds add their type alone.
      default: break;
    }
  }
  return s;
}

/// A moving box and disc with one joint of every kind, and one joint that has gone.
struct JointsScene {
  // The joints are made on standing bodies and the scene is not stepped here, so each new scene
  // holds the same values.
  JointsScene() {
    makeSandboxWorld(world, 0, 10, false);
    ground = world.ground();
    box = dropBox(world, 400, 300, 40, 40);
    disc = dropCircle(world, 480, 300, 15);
    // A moving box makes a refused call that stops or resets its body visible in the snapshot.
    box.setVelocity(1, -2);
    revolute.setupRevolute(world, ground, box, {380, 280});
    prismatic.setupPrismatic(world, ground, disc, {480, 300}, {0, 1});
    wheel.setupWheel(world, box, disc, {480, 300}, {1, 0});
    weld.setupWeld(world, box, disc, {440, 300}, 2, 0.5f);
    rope.setupRope(world, ground, disc, {480, 200}, {480, 300}, 150);
    pulley.setupPulley(world, box, disc, {400, 100}, {480, 100}, {400, 280}, {480, 285});
    distance.setupDistance(world, ground, box, {300, 200}, {400, 300});
    // Set up for real and then destroyed, which is the state a handle is in after its joint has
    // gone, as opposed to one that was not set up.
    gone.setupRevolute(world, ground, disc, {480, 300});
    gone.destroy();
    // Gives limits to one joint and a motor to another, so a refused call has settings to spoil,
    // and so the reporting test finds one joint with each.
    revolute.setLimits(-10, 10);
    prismatic.setMotor(20, 10);
  }

  WorldSnapshot snapshot() { return snapshotOf(*world.getWorld()); }

  // Declared first and therefore destroyed last, after the shapes and joints that refer to it.
  PhysicsWorld world;
  PhysicsShape ground;
  PhysicsRect box;
  PhysicsCircle disc;
  PhysicsJoint revolute, prismatic, wheel, weld, rope, pulley, distance, gone;
};

// `message` leaves out the class name in front and the dash at the end, which are the same for all
// cases and are added by the test. `call` may hold expectations of its own, as the readers' cases
// do for the 0 or false they return.
struct Refusal {
  const char* name;
  std::function<void(JointsScene&)> call;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.name; }

// Bounds on motor speed are in metres and radians, the calls in pixels and degrees: 1e8 degrees a
// second is about 1.7 million rad/s, and 1e7 px a second about 333000 m/s, both beyond 100000.
// Set-up cases use a temporary joint, so that those of the scene stay as they are.
const Refusal REFUSALS[] = {
    // Set-up.
    {"PrismaticZeroAxis",
     [](JointsScene& s) {
       PhysicsJoint().setupPrismatic(s.world, s.ground, s.box, {400, 300}, {0, 0});
     },
     "setupPrismatic : - axis must be finite and not 0"},
    {"PrismaticNaNAxis",
     [](JointsScene& s) {
       PhysicsJoint().setupPrismatic(s.world, s.ground, s.box, {400, 300}, {NaN, 1});
     },
     "setupPrismatic : - axis must be finite and not 0"},
    {"PrismaticInfiniteAxis",
     [](JointsScene& s) {
       PhysicsJoint().setupPrismatic(s.world, s.ground, s.box, {400, 300}, {1, INF});
     },
     "setupPrismatic : - axis must be finite and not 0"},
    {"PrismaticNaNAnchor",
     [](JointsScene& s) {
       PhysicsJoint().setupPrismatic(s.world, s.ground, s.box, {NaN, 300}, {0, 1});
     },
     "setupPrismatic : - anchor " + POINT_REFUSAL},
    {"WheelZeroAxis",
     [](JointsScene& s) {
       PhysicsJoint().setupWheel(s.world, s.ground, s.disc, {480, 300}, {0, 0});
     },
     "setupWheel : - axis must be finite and not 0"},
    {"WheelNegativeFrequency",
     [](JointsScene& s) {
       PhysicsJoint().setupWheel(s.world, s.ground, s.disc, {480, 300}, {0, 1}, -1);
     },
     "setupWheel : - frequency must be from 0 to 10000"},
    {"WheelNaNDampingRatio",
     [](JointsScene& s) {
       PhysicsJoint().setupWheel(s.world, s.ground, s.disc, {480, 300}, {0, 1}, 4, NaN);
     },
     "setupWheel : - damping ratio must be from 0 to 10000"},
    {"WeldInfiniteAnchor",
     [](JointsScene& s) {
       PhysicsJoint().setupWeld(s.world, s.box, s.disc, {INF, 300});
     },
     "setupWeld : - anchor " + POINT_REFUSAL},
    {"WeldNaNFrequency",
     [](JointsScene& s) {
       PhysicsJoint().setupWeld(s.world, s.box, s.disc, {440, 300}, NaN);
     },
     "setupWeld : - frequency must be from 0 to 10000"},
    {"WeldOneBodyTwice",
     [](JointsScene& s) {
       // The box stands on both sides, and a body cannot be joined to itself.
       PhysicsJoint().setupWeld(s.world, s.box, s.box, {440, 300});
     },
     "setupWeld : - shapes are the same body"},
    {"RopeNaNLength",
     [](JointsScene& s) {
       PhysicsJoint().setupRope(s.world, s.ground, s.disc, {480, 200}, {480, 300}, NaN);
     },
     "setupRope : - length must be finite and at most 300000 px"},
    {"RopeLongerThanTheLargestSize",
     [](JointsScene& s) {
       // The bound of 300000 px is 10000 m at 30 px to the metre, and this asks for more than
       // three times that.
       PhysicsJoint().setupRope(s.world, s.ground, s.disc, {480, 200}, {480, 300}, 1e6f);
     },
     "setupRope : - length must be finite and at most 300000 px"},
    {"RopeNaNAnchor",
     [](JointsScene& s) {
       PhysicsJoint().setupRope(s.world, s.ground, s.disc, {480, 200}, {480, NaN}, 100);
     },
     "setupRope : - anchor " + POINT_REFUSAL},
    {"PulleyRatioZero",
     [](JointsScene& s) {
       PhysicsJoint().setupPulley(s.world, s.box, s.disc, {400, 100}, {480, 100}, {400, 280},
                                  {480, 285}, 0);
     },
     "setupPulley : - ratio must be from 0.01 to 100"},
    {"PulleyRatioNegative",
     [](JointsScene& s) {
       PhysicsJoint().setupPulley(s.world, s.box, s.disc, {400, 100}, {480, 100}, {400, 280},
                                  {480, 285}, -1);
     },
     "setupPulley : - ratio must be from 0.01 to 100"},
    {"PulleyRatioNaN",
     [](JointsScene& s) {
       PhysicsJoint().setupPulley(s.world, s.box, s.disc, {400, 100}, {480, 100}, {400, 280},
                                  {480, 285}, NaN);
     },
     "setupPulley : - ratio must be from 0.01 to 100"},
    {"PulleyRatioTooLarge",
     [](JointsScene& s) {
       PhysicsJoint().setupPulley(s.world, s.box, s.disc, {400, 100}, {480, 100}, {400, 280},
                                  {480, 285}, 1000);
     },
     "setupPulley : - ratio must be from 0.01 to 100"},
    {"PulleyAnchorAtItsPulley",
     [](JointsScene& s) {
       // The second pulley sits exactly on the second anchor, so that rope has length 0 and no
       // direction to pull in. The smallest distance allowed, 0.15 px, is Box2D's linear slop.
       PhysicsJoint().setupPulley(s.world, s.box, s.disc, {400, 100}, {480, 285}, {400, 280},
                                  {480, 285});
     },
     "setupPulley : - anchor and pulley must be at least 0.15 px apart"},
    {"PulleyNaNPulley",
     [](JointsScene& s) {
       PhysicsJoint().setupPulley(s.world, s.box, s.disc, {NaN, 100}, {480, 100}, {400, 280},
                                  {480, 285});
     },
     "setupPulley : - pulley " + POINT_REFUSAL},
    // Limits.
    {"RevoluteNaNLowerLimit", [](JointsScene& s) { s.revolute.setLimits(NaN, 10); },
     "setLimits : - lower limit must be finite"},
    {"RevoluteInfiniteUpperLimit", [](JointsScene& s) { s.revolute.setLimits(-10, INF); },
     "setLimits : - upper limit must be finite"},
    {"RevoluteLowerAboveUpper", [](JointsScene& s) { s.revolute.setLimits(20, 10); },
     "setLimits : - lower limit must not be above the upper limit"},
    {"PrismaticLowerAboveUpper", [](JointsScene& s) { s.prismatic.setLimits(1, -1); },
     "setLimits : - lower limit must not be above the upper limit"},
    {"WheelNaNUpperLimit", [](JointsScene& s) { s.wheel.setLimits(0, NaN); },
     "setLimits : - upper limit must be finite"},
    // Box2D would pull the body onto a limit this far off in one step, out of every range.
    {"PrismaticLimitsFarOff", [](JointsScene& s) { s.prismatic.setLimits(3e11f, 6e11f); },
     "setLimits : - limits must be within 300000 px of 0"},
    {"WheelLimitFarOff", [](JointsScene& s) { s.wheel.setLimits(-4e5f, 0); },
     "setLimits : - limits must be within 300000 px of 0"},
    {"LimitsOnAWeld", [](JointsScene& s) { s.weld.setLimits(-1, 1); },
     "setLimits : - joint has no limits"},
    {"LimitsOnARope", [](JointsScene& s) { s.rope.setLimits(-1, 1); },
     "setLimits : - joint has no limits"},
    {"EnableLimitsOnAPulley", [](JointsScene& s) { s.pulley.enableLimits(true); },
     "enableLimits : - joint has no limits"},
    // Motors.
    {"RevoluteNaNMotorSpeed", [](JointsScene& s) { s.revolute.setMotor(NaN, 10); },
     "setMotor : - motor speed must be finite and at most 100000 rad/s"},
    {"RevoluteMotorTooFast", [](JointsScene& s) { s.revolute.setMotor(1e8f, 10); },
     "setMotor : - motor speed must be finite and at most 100000 rad/s"},
    {"RevoluteNegativeTorque", [](JointsScene& s) { s.revolute.setMotor(90, -1); },
     "setMotor : - motor torque must be finite and not negative"},
    {"WheelInfiniteTorque", [](JointsScene& s) { s.wheel.setMotor(90, INF); },
     "setMotor : - motor torque must be finite and not negative"},
    {"PrismaticMotorTooFast", [](JointsScene& s) { s.prismatic.setMotor(1e7f, 10); },
     "setMotor : - motor speed must be finite and at most 100000 m/s"},
    {"PrismaticNaNForce", [](JointsScene& s) { s.prismatic.setMotor(10, NaN); },
     "setMotor : - motor force must be finite and not negative"},
    {"PrismaticNaNMotorSpeedAtRunTime", [](JointsScene& s) { s.prismatic.setMotorSpeed(NaN); },
     "setMotorSpeed : - motor speed must be finite and at most 100000 m/s"},
    {"MotorOnAWeld", [](JointsScene& s) { s.weld.setMotor(10, 10); },
     "setMotor : - joint has no motor"},
    {"MotorSpeedOnAPulley", [](JointsScene& s) { s.pulley.setMotorSpeed(10); },
     "setMotorSpeed : - joint has no motor"},
    {"EnableMotorOnARope", [](JointsScene& s) { s.rope.enableMotor(true); },
     "enableMotor : - joint has no motor"},
    // Springs.
    {"SpringOnARevolute", [](JointsScene& s) { s.revolute.setSpring(1, 1); },
     "setSpring : - joint has no spring"},
    {"SpringOnARope", [](JointsScene& s) { s.rope.setSpring(1, 1); },
     "setSpring : - joint has no spring"},
    {"WheelNegativeSpringFrequency", [](JointsScene& s) { s.wheel.setSpring(-1, 1); },
     "setSpring : - frequency must be from 0 to 10000"},
    {"WeldNaNSpringDamping", [](JointsScene& s) { s.weld.setSpring(1, NaN); },
     "setSpring : - damping ratio must be from 0 to 10000"},
    {"DistanceInfiniteSpringFrequency", [](JointsScene& s) { s.distance.setSpring(INF, 0); },
     "setSpring : - frequency must be from 0 to 10000"},
    // Readers and lengths of the wrong kind.
    {"AngleOfAPrismatic", [](JointsScene& s) { EXPECT_EQ(s.prismatic.getAngle(), 0); },
     "getAngle : - joint has no angle"},
    {"TranslationOfARevolute", [](JointsScene& s) { EXPECT_EQ(s.revolute.getTranslation(), 0); },
     "getTranslation : - joint has no translation"},
    {"SpeedOfAWeld", [](JointsScene& s) { EXPECT_EQ(s.weld.getSpeed(), 0); },
     "getSpeed : - joint has no speed"},
    {"LengthOfAPulley", [](JointsScene& s) { s.pulley.setLength(10); },
     "setLength : - not a distance joint"},
    {"RopeInfiniteLength", [](JointsScene& s) { s.rope.setLength(INF); },
     "setLength : - length must be finite and at most 300000 px"},
    // A joint that has gone.
    {"GoneSetLimits", [](JointsScene& s) { s.gone.setLimits(-1, 1); },
     "setLimits : - joint is not defined"},
    {"GoneEnableLimits", [](JointsScene& s) { s.gone.enableLimits(true); },
     "enableLimits : - joint is not defined"},
    {"GoneHasLimits", [](JointsScene& s) { EXPECT_FALSE(s.gone.hasLimits()); },
     "hasLimits : - joint is not defined"},
    {"GoneSetMotor", [](JointsScene& s) { s.gone.setMotor(1, 1); },
     "setMotor : - joint is not defined"},
    {"GoneEnableMotor", [](JointsScene& s) { s.gone.enableMotor(true); },
     "enableMotor : - joint is not defined"},
    {"GoneSetMotorSpeed", [](JointsScene& s) { s.gone.setMotorSpeed(1); },
     "setMotorSpeed : - joint is not defined"},
    {"GoneIsMotorEnabled", [](JointsScene& s) { EXPECT_FALSE(s.gone.isMotorEnabled()); },
     "isMotorEnabled : - joint is not defined"},
    {"GoneSetSpring", [](JointsScene& s) { s.gone.setSpring(1, 1); },
     "setSpring : - joint is not defined"},
    {"GoneGetAngle", [](JointsScene& s) { EXPECT_EQ(s.gone.getAngle(), 0); },
     "getAngle : - joint is not defined"},
    {"GoneGetTranslation", [](JointsScene& s) { EXPECT_EQ(s.gone.getTranslation(), 0); },
     "getTranslation : - joint is not defined"},
    {"GoneGetSpeed", [](JointsScene& s) { EXPECT_EQ(s.gone.getSpeed(), 0); },
     "getSpeed : - joint is not defined"},
};

class RefusedJointValues : public ::testing::TestWithParam<Refusal> {};

// Compares the state before and after the call in two ways: the snapshot for the world, and
// `jointSettings` for limits, motors, springs and lengths.
TEST_P(RefusedJointValues, LogTheirErrorAndChangeNothing) {
  const Refusal& r = GetParam();
  JointsScene scene;
  const WorldSnapshot world = scene.snapshot();
  const std::vector<float> joints = jointSettings(*scene.world.getWorld());
  {
    LogCapture log;
    r.call(scene);
    // Exactly one line: a value refused twice over, or refused with a second message, fails as
    // well.
    EXPECT_THAT(log.lines, ElementsAre(errorLine("PhysicsJoint :: " + r.message + " -")));
  }
  EXPECT_EQ(scene.snapshot(), world);
  EXPECT_EQ(jointSettings(*scene.world.getWorld()), joints);
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedJointValues, testing::ValuesIn(REFUSALS), ByName());

// Two vast, heavy boxes: the product of their rotational inertias overflows in Box2D's
// b2AngularStiffness, which would hand the weld an infinite stiffness and the world NaN.
TEST_F(JointKinds, AnAngularSpringTooStiffForItsBodiesIsRefused) {
  // Each box is 10000 m square and weighs 1e14 kg, so its inertia is about 1.7e21. The product of
  // the two, near 2.8e42, is beyond the largest float, about 3.4e38.
  const PhysicsRect a = dropBox(world, 0, 0, 300000, 300000, 1e6f);
  const PhysicsRect b = dropBox(world, 300000, 0, 300000, 300000, 1e6f);
  PhysicsJoint weld;
  // The rigid weld needs no stiffness, so these bodies are acceptable to it. It is here to be
  // retuned below.
  weld.setupWeld(world, a, b, {150000, 0});
  ASSERT_TRUE(weld.isJoint());
  LogCapture log;
  // Both ways to an angular spring are tried, a new joint and a retuned one, since each has to
  // check the stiffness it works out.
  PhysicsJoint().setupWeld(world, a, b, {150000, 0}, 1, 1);
  weld.setSpring(1, 1);
  EXPECT_THAT(
      log.lines,
      ElementsAre(
          errorLine("PhysicsJoint :: setupWeld : - spring is too stiff for these bodies -"),
          errorLine("PhysicsJoint :: setSpring : - spring is too stiff for these bodies -")));
  // The weld stays rigid as it was, and the refused set-up has left no joint behind in the world.
  EXPECT_EQ(static_cast<b2WeldJoint*>(weld.getJoint())->GetStiffness(), 0);
  EXPECT_EQ(world.getWorld()->GetJointCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Readers.

// After a while in motion each reader is Box2D's value in pixels or degrees.
TEST_F(JointKinds, ReadersAreBoxTwoDsValuesInPixelsAndDegrees) {
  const PhysicsRect box = dropBox(world, 400, 300, 40, 40);
  const PhysicsCircle disc = dropCircle(world, 600, 300, 15);
  const PhysicsCircle wheelDisc = dropCircle(world, 800, 300, 15);
  PhysicsJoint pin;
  pin.setupRevolute(world, world.ground(), box, {380, 280});
  PhysicsJoint slider;
  slider.setupPrismatic(world, world.ground(), disc, {600, 300}, {1, 3});
  PhysicsJoint axle;
  axle.setupWheel(world, world.ground(), wheelDisc, {800, 300}, {0, 1}, 1, 0.1f);
  axle.setMotor(120, 5);
  // A period and a quarter of the wheel's spring, where its sag is farthest from 0.
  stepSeconds(world, 1.25f);

  // The casts hold because each handle was set up just above as that kind; Box2D's base class has
  // no readers for angle or translation.
  const auto* revolute = static_cast<b2RevoluteJoint*>(pin.getJoint());
  const auto* prismatic = static_cast<b2PrismaticJoint*>(slider.getJoint());
  const auto* wheel = static_cast<b2WheelJoint*>(axle.getJoint());
  // Exact, as both sides convert the same float in the same way.
  EXPECT_EQ(pin.getAngle(), radToDeg(revolute->GetJointAngle()));
  EXPECT_EQ(pin.getSpeed(), radToDeg(revolute->GetJointSpeed()));
  EXPECT_EQ(slider.getTranslation(), metresToPixels(prismatic->GetJointTranslation()));
  EXPECT_EQ(slider.getSpeed(), metresToPixels(prismatic->GetJointSpeed()));
  // Equal to Box2D's angle because both bodies of the wheel joint stood at angle 0 when it was
  // made.
  EXPECT_EQ(axle.getAngle(), radToDeg(wheel->GetJointAngle()));
  EXPECT_EQ(axle.getTranslation(), metresToPixels(wheel->GetJointTranslation()));
  EXPECT_EQ(axle.getSpeed(), radToDeg(wheel->GetJointAngularSpeed()));
  // They moved: none of these is a trivial 0.
  for (const float value : {pin.getAngle(), pin.getSpeed(), slider.getTranslation(),
                            slider.getSpeed(), axle.getAngle(), axle.getTranslation()}) {
    // Two readers that both gave 0 would agree with Box2D without showing that units or signs are
    // right.
    EXPECT_GT(std::abs(value), 1);
  }
}

// Box2D's wheel reads its bodies' angles without a reference: the layer's reads 0 at set-up
// however the bodies were turned, as the revolute joint's does.
TEST_F(JointKinds, AnglesAreZeroAtSetupWhateverTheBodiesTurn) {
  world.setGravity(0, 0);
  const PhysicsRect chassis = dropBox(world, 400, 300, 80, 20);
  const PhysicsCircle wheelDisc = dropCircle(world, 420, 320, 15);
  // Turned before the joints are made, so that the joints find a difference of 50 - 20 = 30
  // degrees between their bodies.
  chassis.getBody()->SetTransform(chassis.getBody()->GetPosition(), degToRad(20));
  wheelDisc.getBody()->SetTransform(wheelDisc.getBody()->GetPosition(), degToRad(50));
  PhysicsJoint axle;
  axle.setupWheel(world, chassis, wheelDisc, {420, 320}, {0, 1});
  PhysicsJoint pin;
  pin.setupRevolute(world, chassis, wheelDisc, {420, 320});
  // Box2D's reading includes the 30 degrees the bodies began with; the layer takes off the angle
  // at set-up and reads 0.
  EXPECT_NEAR(radToDeg(static_cast<b2WheelJoint*>(axle.getJoint())->GetJointAngle()), 30, 1e-4f);
  EXPECT_NEAR(axle.getAngle(), 0, 1e-4f);
  EXPECT_NEAR(pin.getAngle(), 0, 1e-4f);
  // One step at 90 degrees a second turns the wheel by up to 3 degrees, enough to show that the
  // angle is counted from set-up and not held at 0.
  wheelDisc.getBody()->SetAngularVelocity(degToRad(90));
  world.update();
  EXPECT_NEAR(axle.getAngle(), pin.getAngle(), 1e-3f);
  EXPECT_GT(axle.getAngle(), 1);
}

// Joints without limits or a motor say so quietly; those with them report them.
TEST_F(JointKinds, LimitsAndMotorsAreReportedOnlyWhereThereAreAny) {
  // Brings its own world; the fixture's stays idle.
  JointsScene s;
  LogCapture log;
  // Asking is no mistake on these kinds, so the answer is a plain false without a log line, unlike
  // setting limits on them or asking a joint that has gone.
  for (const PhysicsJoint* joint : {&s.weld, &s.rope, &s.pulley, &s.distance}) {
    EXPECT_FALSE(joint->hasLimits());
    EXPECT_FALSE(joint->isMotorEnabled());
  }
  EXPECT_TRUE(s.revolute.hasLimits());
  EXPECT_FALSE(s.revolute.isMotorEnabled());
  EXPECT_FALSE(s.prismatic.hasLimits());
  EXPECT_TRUE(s.prismatic.isMotorEnabled());
  // Equal limits are a range of one value, which Box2D takes.
  s.wheel.setLimits(5, 5);
  EXPECT_TRUE(s.wheel.hasLimits());
  EXPECT_THAT(log.lines, IsEmpty());
}

// Motors, limits and springs wake the bodies they act on.
TEST_F(JointKinds, MotorsLimitsAndSpringsWakeTheirBodies) {
  // Apart from the limits of -1 and 1, these repeat what the scene has already set. The bodies
  // must wake even where the value stays the same.
  const std::vector<std::function<void(JointsScene&)>> calls = {
      [](JointsScene& s) { s.prismatic.setMotor(20, 10); },
      [](JointsScene& s) { s.prismatic.setMotorSpeed(20); },
      [](JointsScene& s) { s.prismatic.enableMotor(true); },
      [](JointsScene& s) { s.prismatic.setLimits(-1, 1); },
      [](JointsScene& s) { s.prismatic.enableLimits(false); },
      [](JointsScene& s) { s.weld.setSpring(2, 0.5f); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    // A new scene for each call, as a disc woken by one would hide that the next did not wake it.
    JointsScene s;
    // The disc hangs on both the prismatic and the weld, so it is touched by every call in the
    // list.
    s.disc.getBody()->SetAwake(false);
    calls[i](s);
    EXPECT_TRUE(s.disc.getBody()->IsAwake());
  }
}

// A distance joint's spring retuned: to 0 it becomes a rod at its length, back above 0 a
// spring free between Box2D's limits again, as its set-up makes them.
TEST_F(JointKinds, ADistanceJointsSpringRetunedIsWhatItsSetupWouldMake) {
  const PhysicsCircle a = dropCircle(world, 300, 300, 10);
  const PhysicsCircle b = dropCircle(world, 400, 300, 10);
  PhysicsJoint joint;
  joint.setupDistance(world, a, b, {300, 300}, {400, 300}, 2, 0.5f);
  PhysicsJoint rod;
  // Given no frequency, so it is a rod. All three joints connect the same bodies at the same
  // points, which makes their stiffness and damping comparable as exact numbers.
  rod.setupDistance(world, a, b, {300, 300}, {400, 300});
  PhysicsJoint spring;
  spring.setupDistance(world, a, b, {300, 300}, {400, 300}, 3, 0.1f);
  const auto settings = [](const PhysicsJoint& j) {
    const auto* d = static_cast<const b2DistanceJoint*>(j.getJoint());
    return std::vector{d->GetLength(), d->GetMinLength(), d->GetMaxLength(), d->GetStiffness(),
                       d->GetDamping()};
  };
  joint.setSpring(0, 0);
  // A rod has its minimum and maximum both at its length; leaving the spring's wide limits in
  // place would let it stretch.
  EXPECT_EQ(settings(joint), settings(rod));
  // The way back has to open the limits again and not just set the stiffness, or the joint would
  // stay a rod.
  joint.setSpring(3, 0.1f);
  EXPECT_EQ(settings(joint), settings(spring));
}

// A pulley draws its rope: from a's anchor up to its pulley, across, and down to b's anchor.
TEST_F(JointKinds, APulleyDrawsFromEachAnchorOverBothPulleys) {
  // The world is not stepped here, so the anchors stay where set-up puts them and the expected
  // lines can be written as plain numbers.
  const PhysicsRect a = dropBox(world, 300, 400, 40, 40, 0);
  const PhysicsRect b = dropBox(world, 600, 400, 30, 30, 0);
  PhysicsJoint pulley;
  pulley.setupPulley(world, a, b, {300, 100}, {600, 100}, {300, 380}, {600, 385}, 2);
  pulley.color = Color(10, 20, 30, 128);
  FrameRecorder frame;
  const auto drawn = frame.record([&] {
    platform::setColor(Color(1, 2, 3));
    pulley.draw();
    // `draw` changes the colour for its lines and has to give the caller's back.
    EXPECT_EQ(platform::getColor(), Color(1, 2, 3));
  });
  FrameRecorder expected;
  const auto lines = expected.record([&] {
    // The joint's colour is half transparent, so the reference is drawn with blending on as well.
    platform::enableAlphaBlending();
    platform::setColor(Color(10, 20, 30, 128));
    platform::line({300, 380}, {300, 100});
    platform::line({300, 100}, {600, 100});
    platform::line({600, 100}, {600, 385});
  });
  // Six vertices for each of the three lines. The fixed count keeps two empty recordings from
  // passing as equal.
  ASSERT_EQ(lines.size(), 18u);
  ASSERT_EQ(drawn.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    // Not exact, since the joint's anchors have been through metres and back while the expected
    // points have not.
    EXPECT_NEAR(drawn[i].x, lines[i].x, 1e-3f);
    EXPECT_NEAR(drawn[i].y, lines[i].y, 1e-3f);
    EXPECT_EQ(drawn[i].color, lines[i].color);
  }
}

}  // namespace
