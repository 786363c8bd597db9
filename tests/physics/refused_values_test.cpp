// Values the layer refuses before Box2D sees them: for each kind of value, each call that takes
// it and each bad value, the one Error it logs and a world left exactly as it was.
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_drag.h"
#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_polygon.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "log_capture.h"
#include "physics_support.h"
#include "refused_values.h"
#include "world_snapshot.h"

namespace {

using namespace testsupport;
using platform::Vec2f;
using ::testing::ElementsAre;

/// Everything a refused call could have changed.
struct WorldState {
  WorldSnapshot snapshot;
  // Kept next to the snapshot because the rate is a field of PhysicsWorld and not part of the
  // b2World that the snapshot is taken from.
  float fps;
  // Compares member by member. A NaN rate would differ even from itself, so a call that sets one
  // has to put the old rate back.
  friend bool operator==(const WorldState&, const WorldState&) = default;
  // GoogleTest finds this by argument-dependent lookup when a comparison fails. It prints the
  // snapshot only, without the rate.
  friend void PrintTo(const WorldState& s, std::ostream* out) { PrintTo(s.snapshot, out); }
};

/// The sandbox's world with a moving ball on a spring to the ground and a drag holding it.
class SpringScene {
 public:
  // The order matters: the spring needs the ball to attach to, and the drag grabs at the ball's
  // centre, so the ball has to be there already. The ball is given a velocity so that a call which
  // wrongly scaled or cleared it would show in the state.
  SpringScene() {
    makeSandboxWorld(world);
    ball = dropCircle(world, 300, 300, 20);
    ball.setVelocity(1, -2);
    spring.setupDistance(world, world.ground(), ball, {300, 100}, {300, 300}, 2, 0.5f);
    drag.grab(world, {300, 300});
  }

  // Taken anew at each call, so a test can hold one from before and compare it with one from
  // after.
  WorldState state() { return {snapshotOf(*world.getWorld()), world.fps}; }

  // Declared first and so destroyed last, after the ball, the spring and the drag that were set up
  // in it.
  PhysicsWorld world;
  PhysicsCircle ball;
  PhysicsJoint spring;
  PhysicsDrag drag;
};

/// One call that takes a value of the kind, and the message it refuses a bad one with.
struct Call {
  const char* name;
  // Gets a new scene and one bad value. The other arguments it passes must be acceptable, or a
  // different refusal could be logged first.
  std::function<void(SpringScene&, float)> apply;
  // The text without its level, which errorLine supplies.
  std::string refusal;
};

/// Each call with each bad value: exactly the refusal at Error, and nothing changed.
void expectEachRefused(const std::vector<Call>& calls, const std::vector<float>& badValues) {
  for (const Call& call : calls) {
    for (const float bad : badValues) {
      // std::to_string writes six decimals, so a value such as 1e-9 appears as 0.000000 in a
      // failure.
      SCOPED_TRACE(std::string(call.name) + " with " + std::to_string(bad));
      // A new scene for each pair of call and value keeps one failure from spoiling the
      // comparisons that follow.
      SpringScene scene;
      const WorldState before = scene.state();
      // Starts after the scene is built, so that only lines logged by the call itself are counted.
      LogCapture log;
      call.apply(scene, bad);
      // Exactly one line: a call that refused the value and then logged a second complaint further
      // down would fail.
      EXPECT_THAT(log.lines, ElementsAre(errorLine(call.refusal)));
      EXPECT_EQ(scene.state(), before);
    }
  }
}

TEST(RefusedValues, PointsThatAreNotFiniteOrBeyondTheFarthestCoordinate) {
  const auto triangleAt = [](float x) {
    // With x = 1e14 a float cannot hold the extra 50, so the first two points coincide. The
    // expected refusal is still the one about the point, which means that coordinates are checked
    // before the spacing of the points.
    return std::vector<Vec2f>{{x, 100}, {x + 50, 100}, {x, 150}};
  };
  const std::vector<Call> calls = {
      {"circle setup",
       [](SpringScene& s, float v) { PhysicsCircle().setup(s.world.getWorld(), v, 50, 10); },
       "PhysicsCircle :: setup : - position " + POINT_REFUSAL + " -"},
      {"rect setup",
       [](SpringScene& s, float v) {
         PhysicsRect r;
         r.setPhysics(1, 0, 0);
         r.setup(s.world, 50, v, 10, 10);
       },
       "PhysicsRect :: setup : - position " + POINT_REFUSAL + " -"},
      {"polygon setup", [&](SpringScene& s, float v) { PhysicsPolygon().setup(s.world, triangleAt(v)); },
       "PhysicsPolygon :: setup : - point " + POINT_REFUSAL + " -"},
      {"edge setup", [&](SpringScene& s, float v) { PhysicsEdge().setup(s.world, triangleAt(v)); },
       "PhysicsEdge :: setup : - point " + POINT_REFUSAL + " -"},
      {"setPosition", [](SpringScene& s, float v) { s.ball.setPosition(v, 200); },
       "PhysicsShape :: setPosition : - position " + POINT_REFUSAL + " -"},
      {"addImpulseForce point",
       [](SpringScene& s, float v) {
         // The impulse of 30 is acceptable, so only the point can be refused. The test of forces
         // and impulses varies the other argument.
         s.ball.addImpulseForce({30, 0}, {v, 0});
       },
       "PhysicsShape :: addImpulseForce : - point " + POINT_REFUSAL + " -"},
      {"addRepulsionForce point",
       [](SpringScene& s, float v) {
         // The remaining arguments are finite, so the refusal has to come from the point.
         s.ball.addRepulsionForce({0, v}, 1e9f, 1);
       },
       "PhysicsShape :: addRepulsionForce : - point " + POINT_REFUSAL + " -"},
      {"distance anchor",
       [](SpringScene& s, float v) {
         PhysicsJoint().setupDistance(s.world, s.world.ground(), s.ball, {v, 0}, {300, 300});
       },
       "PhysicsJoint :: setupDistance : - anchor " + POINT_REFUSAL + " -"},
      {"revolute anchor",
       [](SpringScene& s, float v) {
         PhysicsJoint().setupRevolute(s.world, s.world.ground(), s.ball, {300, v});
       },
       "PhysicsJoint :: setupRevolute : - anchor " + POINT_REFUSAL + " -"},
      {"drag grab",
       [](SpringScene& s, float v) {
         // Both coordinates are bad at once, and still only one line may be logged.
         s.drag.grab(s.world, {v, v});
       },
       "PhysicsDrag :: grab : - point " + POINT_REFUSAL + " -"},
      {"drag moveTo",
       [](SpringScene& s, float v) {
         // Works on the hold that the scene's constructor took, since a target only matters to a
         // drag that has something.
         s.drag.moveTo({v, 300});
       },
       "PhysicsDrag :: moveTo : - target " + POINT_REFUSAL + " -"},
      {"createBounds corner", [](SpringScene& s, float v) { s.world.createBounds(v, 0, 1024, 768); },
       "PhysicsWorld :: createBounds : - corner " + POINT_REFUSAL + " -"},
      {"createBounds width", [](SpringScene& s, float v) { s.world.createBounds(0, 0, v, 768); },
       "PhysicsWorld :: createBounds : - corner " + POINT_REFUSAL + " -"},
  };
  // 1e14 is finite but beyond the 3e13 limit. A bad width for the bounds appears among these calls
  // because it puts the far corner out of range, and that is reported before the size is looked
  // at.
  expectEachRefused(calls, {NaN, INF, -INF, 1e14f, -1e14f});
}

TEST(RefusedValues, SizesOutsideTheSmallestAndTheLargest) {
  // At 30 px a metre these limits are 0.005 m, which is Box2D's slop, and 10000 m.
  const std::string size = "must be from 0.15 to 300000 px";
  // The order is relied on below: the first three calls are the shapes' sizes and the rest are the
  // bounds', and they are split by position. A call added to the first group moves the split.
  const std::vector<Call> calls = {
      {"circle radius",
       [](SpringScene& s, float v) { PhysicsCircle().setup(s.world.getWorld(), 50, 50, v); },
       "PhysicsCircle :: setup : - radius " + size + " -"},
      {"rect width", [](SpringScene& s, float v) { PhysicsRect().setup(s.world, 50, 50, v, 10); },
       "PhysicsRect :: setup : - width " + size + " -"},
      {"rect height", [](SpringScene& s, float v) { PhysicsRect().setup(s.world, 50, 50, 10, v); },
       "PhysicsRect :: setup : - height " + size + " -"},
      {"bounds width", [](SpringScene& s, float v) { s.world.createBounds(0, 0, v, 768); },
       "PhysicsWorld :: createBounds : - width " + size + " -"},
      {"bounds height", [](SpringScene& s, float v) { s.world.createBounds(0, 0, 1024, v); },
       "PhysicsWorld :: createBounds : - height " + size + " -"},
  };
  // The bounds take a negative size as a rectangle spanning the other way, so only its
  // magnitude counts; a NaN or infinite one fails as a far corner first.
  expectEachRefused({calls.begin(), calls.begin() + 3},
                    {NaN, INF, -INF, 0, -10, 0.01f, 0.1f, 1e6f});
  // The bad values here must leave the far corner within 3e13, or the corner would be refused
  // first. So 1e6 is enough to pass the limit of 300000, and -0.1 is refused because its magnitude
  // is below 0.15.
  expectEachRefused({calls.begin() + 3, calls.end()}, {0, 0.1f, -0.1f, 1e6f, -1e6f});
}

TEST(RefusedValues, PolygonAndEdgeCornersBoxTwoDCouldNotTake) {
  struct Corners {
    const char* name;
    std::vector<Vec2f> points;
    // Passed to the edge only; a polygon is always closed. For an edge it adds a segment from the
    // last point back to the first.
    bool loop;
    // The two classes can refuse the same points for different reasons, so each has its own text.
    // Where one is left empty, that class is not tried with those points.
    std::string polygonRefusal;
    std::string edgeRefusal;
  };
  const std::string tooClose = "points 0 and 1 are too close together";
  // The float below 0.15 px: Box2D finds the segment no longer than its slop, which a check
  // of the distance (rather than its square, as Box2D's) let through.
  const float justUnderTheSlopPx = std::nextafter(0.15f, 0.0f);
  // The thin corner's points are about 50 px or more apart, but point 2 lies only 0.1 px from the
  // line through its neighbours, under the 0.15 px limit. The closing loop fails only because it
  // is a loop: its last point is 0.1 px from its first. In the first case the polygon names the
  // distance to a line and the edge the length of the segment, though the points are the same.
  const Corners cases[] = {
      {"0.15 px apart",
       {{0, 0}, {justUnderTheSlopPx, 0}, {0, 50}},
       false,
       "point 0 is too close to the line through its neighbours",
       tooClose},
      {"0.1 px apart", {{100, 100}, {100.1f, 100}, {100, 150}}, false, tooClose, tooClose},
      {"too far apart",
       {{0, 0}, {400000, 0}, {0, 100}},
       false,
       "points 0 and 1 are too far apart",
       "points 0 and 1 are too far apart"},
      {"a sliver",
       {{100, 100}, {110, 100}, {105, 100.00001f}},
       true,
       "point 0 is too close to the line through its neighbours",
       ""},
      {"three on a line", {{100, 100}, {110, 100}, {120, 100}}, true, "points are not convex", ""},
      {"a thin corner",
       {{100, 100}, {200, 100}, {150, 100.1f}},
       true,
       "point 2 is too close to the line through its neighbours",
       ""},
      {"a loop closing too close",
       {{100, 100}, {200, 100}, {100.1f, 100}},
       true,
       "",
       "points 0 and 2 are too close together"},
  };
  for (const Corners& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool polygon : {true, false}) {
      const std::string& refusal = polygon ? c.polygonRefusal : c.edgeRefusal;
      if (refusal.empty()) continue;
      // Built inside the inner loop, so the polygon and the edge each start from an untouched
      // world.
      SpringScene scene;
      const WorldState before = scene.state();
      LogCapture log;
      if (polygon) {
        PhysicsPolygon shape;
        // Gives the polygon a density of 1 and no bounce or friction, which are all within the
        // accepted ranges, so only the points are at fault.
        shape.setPhysics(1, 0, 0);
        shape.setup(scene.world, c.points);
      } else {
        PhysicsEdge().setup(scene.world, c.points, c.loop);
      }
      const char* className = polygon ? "PhysicsPolygon" : "PhysicsEdge";
      EXPECT_THAT(log.lines, ElementsAre(errorLine(std::string(className) + " :: setup : - " +
                                                   refusal + " -")));
      EXPECT_EQ(scene.state(), before);
    }
  }
}

TEST(RefusedValues, VelocitiesForcesAndImpulsesBeyondWhatKeepsTheWorldFinite) {
  const std::vector<Call> calls = {
      {"setVelocity", [](SpringScene& s, float v) { s.ball.setVelocity(v, 0); },
       "PhysicsShape :: setVelocity : - velocity must be finite and at most 100000 m/s -"},
      {"setVelocity vector",
       [](SpringScene& s, float v) {
         s.ball.setVelocity(Vec2f{0, v});
       },
       "PhysicsShape :: setVelocity : - velocity must be finite and at most 100000 m/s -"},
      {"addForce",
       [](SpringScene& s, float v) {
         s.ball.addForce({v, 0}, 1);
       },
       "PhysicsShape :: addForce : - force must be finite and accelerate the body by at most "
       "100000 m/s^2 -"},
      {"addForce scale",
       [](SpringScene& s, float v) {
         // The force itself is a harmless 1, so this shows that the check covers the force after
         // scaling and not just the vector passed in.
         s.ball.addForce({1, 0}, v);
       },
       "PhysicsShape :: addForce : - force must be finite and accelerate the body by at most "
       "100000 m/s^2 -"},
      {"addImpulseForce",
       [](SpringScene& s, float v) {
         s.ball.addImpulseForce({0, v}, {10, 10});
       },
       "PhysicsShape :: addImpulseForce : - impulse must be finite and change the body's speed "
       "by at most 100000 m/s -"},
      {"addRepulsionForce strength",
       [](SpringScene& s, float v) {
         // The infinite second argument is itself accepted, as the refusal expected here concerns
         // the force. The strength is therefore the only bad value.
         s.ball.addRepulsionForce({0, 0}, INF, v);
       },
       "PhysicsShape :: addRepulsionForce : - force must be finite and accelerate the body by "
       "at most 100000 m/s^2 -"},
  };
  // 1e30 is finite, and so tests the upper limit rather than the check for NaN and infinity.
  expectEachRefused(calls, {NaN, INF, -INF, 1e30f});

  const std::vector<Call> damping = {
      {"setDamping", [](SpringScene& s, float v) { s.ball.setDamping(v); },
       "PhysicsShape :: setDamping : - damping must be finite -"},
      {"setDamping y", [](SpringScene& s, float v) { s.ball.setDamping(1, v); },
       "PhysicsShape :: setDamping : - damping must be finite -"},
  };
  // Finite values are left out because they are judged by the velocity they lead to, which has a
  // message of its own below.
  expectEachRefused(damping, {NaN, INF, -INF});
  // This depends on the scene's ball moving at (1, -2). Multiplied by 1e6 that is 1e6 and -2e6
  // m/s, far past 100000, while a ball at rest would stay at 0 and nothing would be refused.
  expectEachRefused(
      {{"setDamping past the fastest", [](SpringScene& s, float v) { s.ball.setDamping(v); },
        "PhysicsShape :: setDamping : - damped velocity must be finite and at most "
        "100000 m/s -"}},
      {1e6f, -1e30f});
}

TEST(RefusedValues, GravityAndStepRates) {
  expectEachRefused(
      {{"setGravity x", [](SpringScene& s, float v) { s.world.setGravity(v, 10); },
        "PhysicsWorld :: setGravity : - gravity must be finite and at most 100000 m/s^2 -"},
       {"setGravity y", [](SpringScene& s, float v) { s.world.setGravity(0, v); },
        "PhysicsWorld :: setGravity : - gravity must be finite and at most 100000 m/s^2 -"}},
      {NaN, INF, -INF, 1e6f});
  const std::string rate = "step rate must be from 0.001 to 1000000 steps a second";
  expectEachRefused({{"setFps", [](SpringScene& s, float v) { s.world.setFps(v); },
                      "PhysicsWorld :: setFps : - " + rate + " -"},
                     // The field is plain, so update checks it again, and steps nothing.
                     {"update with fps set directly",
                      [](SpringScene& s, float v) {
                        // The rate is part of the compared state, so the bad one has to be taken
                        // out again before the comparison. Otherwise the test would fail on its
                        // own change and not on anything update did.
                        const float kept = s.world.fps;
                        s.world.fps = v;
                        s.world.update();
                        s.world.fps = kept;
                      },
                      "PhysicsWorld :: update : - " + rate + " -"}},
                    {NaN, INF, -INF, 0, -60, 0.0001f, 1e7f});
}

TEST(RefusedValues, MaterialsAtSetupAndTheSettingsOfSpringsAndDrags) {
  // The returned call ignores the value it is handed, because the bad one is already captured
  // among the four materials. That is why the loops below build their calls anew for each value.
  const auto circleWith = [](float density, float bounce, float friction, float spinDamping) {
    return [=](SpringScene& s, float) {
      PhysicsCircle circle;
      circle.setPhysics(density, bounce, friction);
      // Set before setup like the other materials, as setup is where the refusal is expected to be
      // logged.
      circle.setRotationFriction(spinDamping);
      circle.setup(s.world.getWorld(), 500, 100, 10);
    };
  };
  const auto coefficient = [](const std::string& what) {
    return "PhysicsCircle :: setup : - " + what + " must be from 0 to 10000 -";
  };
  // Zero is accepted as a special case, so the lower limit applies only to densities other than 0.
  const std::string density =
      "PhysicsCircle :: setup : - density must be 0 or from 0.000001 to 1000000 kg/m^2 -";
  // 1e-9 is positive but below the smallest density of 0.000001, and 1e7 is above the largest of
  // 1000000. The value is passed on as well so that it appears in the trace of a failure.
  for (const float bad : {NaN, INF, -INF, -1.0f, 1e-9f, 1e7f}) {
    expectEachRefused({{"density", circleWith(bad, 0, 0, 0), density}}, {bad});
  }
  for (const float bad : {NaN, INF, -1.0f, 1e5f}) {
    expectEachRefused(
        {{"bounce", circleWith(1, bad, 0, 0), coefficient("bounce")},
         {"friction", circleWith(1, 0, bad, 0), coefficient("friction")},
         {"rotation friction", circleWith(1, 0, 0, bad), coefficient("rotation friction")}},
        {bad});
  }

  const std::vector<Call> springs = {
      {"spring frequency",
       [](SpringScene& s, float v) {
         PhysicsJoint().setupDistance(s.world, s.world.ground(), s.ball, {0, 0}, {300, 300}, v);
       },
       "PhysicsJoint :: setupDistance : - frequency must be from 0 to 10000 -"},
      {"spring damping ratio",
       [](SpringScene& s, float v) {
         // A frequency of 1 is given explicitly so that the damping ratio after it is the only
         // argument out of range.
         PhysicsJoint().setupDistance(s.world, s.world.ground(), s.ball, {0, 0}, {300, 300}, 1, v);
       },
       "PhysicsJoint :: setupDistance : - damping ratio must be from 0 to 10000 -"},
      {"drag frequency",
       [](SpringScene& s, float v) {
         // The drag's settings are plain fields that take anything, so the refusal comes only when
         // grab reads them. The scene's drag already has the ball, and the refused grab must leave
         // the world as it was with that hold in place.
         s.drag.frequencyHz = v;
         s.drag.grab(s.world, {300, 300});
       },
       "PhysicsDrag :: grab : - frequency must be from 0 to 10000 -"},
      {"drag damping ratio",
       [](SpringScene& s, float v) {
         s.drag.dampingRatio = v;
         s.drag.grab(s.world, {300, 300});
       },
       "PhysicsDrag :: grab : - damping ratio must be from 0 to 10000 -"},
  };
  expectEachRefused(springs, {NaN, INF, -1, 1e5f});
  // Separate from the calls above because the upper limit is 100000 here and not 10000: 1e5 would
  // be accepted, so 1e6 is used.
  expectEachRefused({{"drag maximum acceleration",
                      [](SpringScene& s, float v) {
                        s.drag.maxAcceleration = v;
                        s.drag.grab(s.world, {300, 300});
                      },
                      "PhysicsDrag :: grab : - maximum acceleration must be from 0 to 100000 -"}},
                    {NaN, INF, -500, 1e6f});
  // No finite negative length is listed, since the message asks only for a finite length of at
  // most 300000 px.
  expectEachRefused(
      {{"setLength", [](SpringScene& s, float v) { s.spring.setLength(v); },
        "PhysicsJoint :: setLength : - length must be finite and at most 300000 px -"}},
      {NaN, INF, -INF, 1e6f});
}

TEST(RefusedValues, BodySettingsTurnsAndElapsedTimes) {
  expectEachRefused(
      {{"setRestitutionThreshold", [](SpringScene& s, float v) { s.ball.setRestitutionThreshold(v); },
        "PhysicsShape :: setRestitutionThreshold : - restitution threshold must be from 0 to "
        "100000 -"}},
      {NaN, INF, -1, 1e6f});
  expectEachRefused({{"setLinearDamping", [](SpringScene& s, float v) { s.ball.setLinearDamping(v); },
                      "PhysicsShape :: setLinearDamping : - damping must be from 0 to 10000 -"},
                     {"setAngularDamping", [](SpringScene& s, float v) { s.ball.setAngularDamping(v); },
                      "PhysicsShape :: setAngularDamping : - damping must be from 0 to 10000 -"}},
                    {NaN, INF, -1, 1e5f});
  // 5729578 degrees a second is 100000 radians a second, as 100000 x 57.29578 shows. 6e6 is just
  // past it, and is tried in both directions.
  expectEachRefused(
      {{"setAngularVelocity", [](SpringScene& s, float v) { s.ball.setAngularVelocity(v); },
        "PhysicsShape :: setAngularVelocity : - angular velocity must be finite and at most "
        "5729578 degrees a second -"}},
      {NaN, INF, -INF, 6e6f, -6e6f});
  expectEachRefused({{"advance", [](SpringScene& s, float v) { s.world.advance(v); },
                      "PhysicsWorld :: advance : - elapsed time must be finite and not negative -"}},
                    {NaN, INF, -INF, -1});
  expectEachRefused({{"advance with no steps allowed",
                      [](SpringScene& s, float v) {
                        // The shared signature passes a float, so whole numbers are used that
                        // convert exactly. NaN or infinity must not be added to this list, as
                        // converting them to int is undefined. The setting needs no restoring
                        // because the compared state does not include it.
                        s.world.maxStepsPerAdvance = static_cast<int>(v);
                        // One second is an acceptable time, which leaves the step limit as the
                        // only thing to refuse.
                        s.world.advance(1);
                      },
                      "PhysicsWorld :: advance : - most steps per advance must be at least 1 -"}},
                    {0, -1});
}

// The ends of every range are taken, and act as Box2D makes them.
TEST(RefusedValues, TheEndsOfEachRangeAreTaken) {
  SpringScene scene;
  b2World* world = scene.world.getWorld();
  // The capture starts once the scene is up and is checked before the world is stepped, so it
  // covers just the calls that pass values at the ends of their ranges.
  LogCapture log;
  for (const float radius : {0.15f, 300000.0f}) {
    PhysicsCircle circle;
    circle.setPhysics(1, 0, 0);
    circle.setup(world, 500, 100, radius);
    EXPECT_NE(circle.getBody(), nullptr) << radius;
  }
  PhysicsRect box;
  box.setPhysics(1'000'000, 10'000, 10'000);
  // The smallest width with the largest height, together with the highest density, bounce and
  // friction, so that the limits are also tried in combination.
  box.setup(scene.world, 700, 100, 0.15f, 300000);
  EXPECT_NE(box.getBody(), nullptr);
  PhysicsRect light;
  // The lightest solid rectangle there can be: 0.15 px is 0.005 m, so its area is 0.000025 m^2 and
  // its mass 2.5e-11 kg. The body must still be created.
  light.setPhysics(0.000001f, 0, 0);
  light.setup(scene.world, 700, 100, 0.15f, 0.15f);
  EXPECT_NE(light.getBody(), nullptr);
  scene.world.setFps(0.001f);
  EXPECT_EQ(scene.world.fps, 0.001f);
  // This rate stays in force for the updates below, so each of them steps a millionth of a second.
  scene.world.setFps(1e6f);
  EXPECT_EQ(scene.world.fps, 1e6f);
  scene.world.setGravity(0, 100'000);
  scene.ball.setPosition(-3e13f, 3e13f);
  // Compared exactly, so the farthest position has to survive the way to metres and back without
  // rounding.
  EXPECT_EQ(scene.ball.getPosition(), (Vec2f{-3e13f, 3e13f}));
  scene.ball.setVelocity(100'000, 0);
  // Checked before stepping, so that a refusal is reported as such and not as a strange result of
  // the simulation.
  EXPECT_TRUE(log.lines.empty()) << log.printed();
  // Steps the world with the heaviest, lightest, largest and fastest values all present, under the
  // strongest gravity.
  for (int i = 0; i < 10; ++i) scene.world.update();
  for (const b2Body* b = world->GetBodyList(); b != nullptr; b = b->GetNext()) {
    // Box2D's IsValid is true only when both components are finite, so one overflow to infinity or
    // NaN in any body fails the test.
    EXPECT_TRUE(b->GetPosition().IsValid() && b->GetLinearVelocity().IsValid());
  }
}

}  // namespace
