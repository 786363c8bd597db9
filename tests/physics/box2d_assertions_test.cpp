// The Box2D assertions that a call of the physics layer could reach, each with a value that
// reaches it: Box2D itself aborts on the value (Debian's Box2D keeps b2Assert on), and the same
// request through the layer is refused with an Error, or waits for the step to end, and changes
// nothing meanwhile. docs/box2d-assertions.md lists every assertion and what keeps the layer
// from the rest.
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_drag.h"
#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_polygon.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "log_capture.h"
#include "param_names.h"
#include "physics_support.h"
#include "refused_values.h"
#include "world_snapshot.h"

namespace {

using namespace testsupport;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string SIZE = "must be from 0.15 to 300000 px";
const std::string DENSITY = "density must be 0 or from 0.000001 to 1000000 kg/m^2";

std::vector<b2Vec2> metres(const std::vector<Vec2f>& pointsPx) {
  std::vector<b2Vec2> m;
  for (const Vec2f p : pointsPx) m.push_back(pixelsToMetres(p));
  return m;
}

/// A Box2D world used directly, at the sandbox's gravity and step, with a floor along y = 10 m
/// and a contact listener that runs one call inside the next contact to begin, and one inside
/// the next to end.
class BareWorld : public b2ContactListener {
 public:
  BareWorld() : world(std::make_unique<b2World>(b2Vec2(0, 10))) {
    world->SetContactListener(this);
    const b2BodyDef atOrigin;
    floor = world->CreateBody(&atOrigin);
    b2EdgeShape edge;
    edge.SetTwoSided({-100, 10}, {100, 10});
    floor->CreateFixture(&edge, 0);
  }

  void BeginContact(b2Contact*) override {
    if (inside) std::exchange(inside, nullptr)();
  }

  void EndContact(b2Contact*) override {
    if (ending) std::exchange(ending, nullptr)();
  }

  b2Body* circle(b2Vec2 positionM, float radiusM, float density = 1) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = positionM;
    b2Body* body = world->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = radiusM;
    body->CreateFixture(&shape, density);
    return body;
  }

  void step() { world->Step(1.0f / 30, 40, 20); }

  /// Drops a circle onto the floor, already touching it, and runs `call` inside the contact that
  /// the next step begins: inside Box2D's step.
  void insideContact(std::function<void()> call) {
    circle({0, 9.8f}, 0.5f);
    inside = std::move(call);
    step();
  }

  std::unique_ptr<b2World> world;
  b2Body* floor;
  std::function<void()> inside;
  std::function<void()> ending;
};

/// The sandbox's world with a ball resting on the floor and a bob hung from the ground by a
/// rod: a body, a joint and a contact for the requests to aim at.
class Sandbox {
 public:
  Sandbox() {
    makeSandboxWorld(world);
    // Overlapping the floor by 2 px, so that the first update begins a contact.
    ball = dropCircle(world, 500, 750, 20);
    bob = dropCircle(world, 200, 300, 15);
    rod.setupDistance(world, world.ground(), bob, {200, 200}, {200, 300});
  }

  /// What a request could change.
  struct State {
    WorldSnapshot snapshot;
    const b2World* world;
    const b2Body* walls;
    friend bool operator==(const State&, const State&) = default;
    friend void PrintTo(const State& s, std::ostream* out) { PrintTo(s.snapshot, out); }
  };

  State state() { return {snapshotOf(*world.getWorld()), world.getWorld(), world.groundBody}; }

  /// `request` logs exactly `refusal`, at Error, and changes nothing.
  void expectRefused(const std::string& refusal, const std::function<void()>& request) {
    ++checks;
    const State before = state();
    LogCapture log;
    request();
    EXPECT_THAT(log.lines, ElementsAre(errorLine(refusal)));
    EXPECT_EQ(state(), before);
  }

  /// `request` logs nothing, at any level, and changes nothing.
  void expectQuiet(const std::function<void()>& request) {
    ++checks;
    const State before = state();
    LogCapture log(platform::LogLevel::Verbose);
    request();
    EXPECT_THAT(log.lines, IsEmpty());
    EXPECT_EQ(state(), before);
  }

  /// `request` logs nothing, at any level, and changes nothing yet.
  void expectDeferred(const std::function<void()>& request) { expectQuiet(request); }

  /// Runs `request` inside the contact event that the ball's touching the floor raises in the
  /// next update, while Box2D steps, and returns when that update has.
  void insideContact(const std::function<void()>& request) {
    bool ran = false;
    const auto id = world.contactStartEvents.subscribe([&](const void*, PhysicsContactArgs&) {
      if (std::exchange(ran, true)) return;
      EXPECT_TRUE(world.getWorld()->IsLocked());
      request();
    });
    world.update();
    world.contactStartEvents.unsubscribe(id);
    EXPECT_TRUE(ran) << "no contact began";
  }

  PhysicsWorld world;
  PhysicsCircle ball;
  PhysicsCircle bob;
  PhysicsJoint rod;
  /// How many requests were checked: a row that checks none is a mistake in the table.
  int checks = 0;
};

/// One assertion: where Box2D asserts and what, a call that makes it assert, and the same
/// request made through the layer.
struct Reachable {
  const char* name;
  /// The file and line, and the condition as the assertion prints it (or its start: macros
  /// are printed expanded).
  const char* where;
  const char* condition;
  std::function<void()> boxTwoD;
  std::function<void(Sandbox&)> throughTheLayer;
};

void PrintTo(const Reachable& r, std::ostream* out) { *out << r.name; }

/// The text as a POSIX extended regular expression that matches it literally.
std::string literally(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string_view("\\.[](){}*+?|^$").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

class Box2DAssertion : public testing::TestWithParam<Reachable> {};

TEST_P(Box2DAssertion, AbortsBoxTwoDOnTheValue) {
  // A fresh process of this binary runs just the dying call, rather than a fork of one that
  // has run other tests; it works alike under AddressSanitizer.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Reachable& r = GetParam();
  EXPECT_DEATH(r.boxTwoD(), literally(r.where) + ": .*Assertion `" + literally(r.condition));
}

TEST_P(Box2DAssertion, IsKeptFromBoxTwoDByTheLayer) {
  Sandbox sandbox;
  GetParam().throughTheLayer(sandbox);
  EXPECT_GT(sandbox.checks, 0) << "the row checks no request";
  // Nothing Box2D asserts on was let in: the steps after it do not abort.
  stepSeconds(sandbox.world, 0.5f);
}

// Body definitions, through the fields of the shapes' own definition.
const Reachable BODY_DEFINITIONS[] = {
    {"BodyPositionIsValid", "b2_body.cpp:33", "bd->position.IsValid()",
     [] {
       b2BodyDef def;
       def.position.Set(NaN, 0);
       BareWorld().world->CreateBody(&def);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsCircle :: setup : - position " + POINT_REFUSAL + " -",
                       [&] { PhysicsCircle().setup(s.world.getWorld(), NaN, 100, 20); });
     }},
    {"BodyLinearVelocityIsValid", "b2_body.cpp:34", "bd->linearVelocity.IsValid()",
     [] {
       b2BodyDef def;
       def.linearVelocity.Set(INF, 0);
       BareWorld().world->CreateBody(&def);
     },
     [](Sandbox& s) {
       s.expectRefused(
           "PhysicsCircle :: setup : - velocity must be finite and at most 100000 m/s -", [&] {
             PhysicsCircle circle;
             circle.setPhysics(1, 0, 0);
             circle.bodyDef.linearVelocity.Set(INF, 0);
             circle.setup(s.world.getWorld(), 100, 100, 20);
           });
     }},
    {"BodyAngleIsValid", "b2_body.cpp:35", "b2IsValid(bd->angle)",
     [] {
       b2BodyDef def;
       def.angle = INF;
       BareWorld().world->CreateBody(&def);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsRect :: setup : - angle must be finite -", [&] {
         PhysicsRect box;
         box.bodyDef.angle = INF;
         box.setup(s.world, 100, 100, 20, 20);
       });
     }},
    {"BodyAngularVelocityIsValid", "b2_body.cpp:36", "b2IsValid(bd->angularVelocity)",
     [] {
       b2BodyDef def;
       def.angularVelocity = NaN;
       BareWorld().world->CreateBody(&def);
     },
     [](Sandbox& s) {
       s.expectRefused(
           "PhysicsPolygon :: setup : - angular velocity must be finite and at most 100000 rad/s -",
           [&] {
             PhysicsPolygon triangle;
             triangle.bodyDef.angularVelocity = NaN;
             triangle.setup(s.world, std::vector<Vec2f>{{100, 100}, {150, 100}, {100, 150}});
           });
     }},
    {"BodyAngularDampingIsValidAndNotNegative", "b2_body.cpp:37",
     "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f",
     [] {
       b2BodyDef def;
       def.angularDamping = -1;
       BareWorld().world->CreateBody(&def);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsCircle :: setup : - rotation friction must be from 0 to 10000 -",
                       [&] {
                         PhysicsCircle circle;
                         circle.setRotationFriction(-1);
                         circle.setup(s.world.getWorld(), 100, 100, 20);
                       });
     }},
    {"BodyLinearDampingIsValidAndNotNegative", "b2_body.cpp:38",
     "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f",
     [] {
       b2BodyDef def;
       def.linearDamping = NaN;
       BareWorld().world->CreateBody(&def);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsEdge :: setup : - linear damping must be from 0 to 10000 -", [&] {
         PhysicsEdge edge;
         edge.bodyDef.linearDamping = NaN;
         edge.setup(s.world, std::vector<Vec2f>{{100, 100}, {200, 150}});
       });
     }},
};

// Making, moving and destroying inside a step: from a contact event. Destroying is deferred to
// the step's end rather than refused.
const Reachable INSIDE_A_STEP[] = {
    {"CreateBodyWhileUnlocked", "b2_world.cpp:117", "IsLocked() == false",
     [] {
       BareWorld bare;
       bare.insideContact([&] { bare.circle({5, 5}, 1); });
     },
     [](Sandbox& s) {
       s.insideContact([&] {
         s.expectRefused("PhysicsCircle :: setup : - world is stepping -", [&] {
           PhysicsCircle circle;
           circle.setPhysics(1, 0, 0);
           circle.setup(s.world.getWorld(), 100, 100, 10);
         });
       });
     }},
    {"CreateFixtureWhileUnlocked", "b2_body.cpp:167", "m_world->IsLocked() == false",
     [] {
       BareWorld bare;
       bare.insideContact([&] {
         b2EdgeShape wall;
         wall.SetTwoSided({-100, 0}, {-100, 10});
         bare.floor->CreateFixture(&wall, 0);
       });
     },
     [](Sandbox& s) {
       s.insideContact([&] {
         s.expectRefused("PhysicsWorld :: createBounds : - world is stepping -",
                         [&] { s.world.createBounds(0, 0, 100, 100); });
       });
     }},
    {"SetTransformWhileUnlocked", "b2_body.cpp:417", "m_world->IsLocked() == false",
     [] {
       BareWorld bare;
       b2Body* other = bare.circle({5, 0}, 1);
       bare.insideContact([&] { other->SetTransform({0, 0}, 0); });
     },
     [](Sandbox& s) {
       s.insideContact([&] {
         s.expectRefused("PhysicsShape :: setPosition : - world is stepping -",
                         [&] { s.bob.setPosition(100, 100); });
       });
     }},
    // A sensor's touch has no points: made solid once the step has found it, it goes to the
    // contact solver as it is.
    {"ContactSolverGetsPoints", "b2_contact_solver.cpp:78", "pointCount > 0",
     [] {
       BareWorld bare;
       b2Body* sensing = bare.circle({0, 9.8f}, 0.5f);
       b2Fixture* fixture = sensing->GetFixtureList();
       fixture->SetSensor(true);
       bare.inside = [fixture] { fixture->SetSensor(false); };
       bare.step();
     },
     [](Sandbox& s) {
       s.ball.setSensor(true);
       s.insideContact([&] {
         s.expectRefused("PhysicsShape :: setSensor : - world is stepping -",
                         [&] { s.ball.setSensor(false); });
       });
     }},
    {"CreateJointWhileUnlocked", "b2_world.cpp:222", "IsLocked() == false",
     [] {
       BareWorld bare;
       b2Body* other = bare.circle({5, 0}, 1);
       bare.insideContact([&] {
         b2RevoluteJointDef pin;
         pin.Initialize(bare.floor, other, {5, 0});
         bare.world->CreateJoint(&pin);
       });
     },
     [](Sandbox& s) {
       s.insideContact([&] {
         s.expectRefused("PhysicsJoint :: setupRevolute : - world is stepping -", [&] {
           PhysicsJoint().setupRevolute(s.world, s.world.ground(), s.ball, {500, 700});
         });
         // A drag holds with a joint too.
         PhysicsDrag drag;
         s.expectRefused("PhysicsDrag :: grab : - world is stepping -", [&] {
           drag.grab(s.world, {500, 750});
         });
       });
     }},
    {"DestroyBodyWhileUnlocked", "b2_world.cpp:142", "IsLocked() == false",
     [] {
       BareWorld bare;
       b2Body* other = bare.circle({5, 0}, 1);
       bare.insideContact([&] { bare.world->DestroyBody(other); });
     },
     [](Sandbox& s) {
       const int bodies = bodyCount(s.world);
       s.insideContact([&] {
         s.expectDeferred([&] { s.bob.destroy(); });
         EXPECT_EQ(s.bob.getBody(), nullptr) << "no copy has it from the call on";
       });
       // The bob goes when the step ends, and its rod with it.
       EXPECT_EQ(bodyCount(s.world), bodies - 1);
       EXPECT_EQ(s.world.getWorld()->GetJointCount(), 0);
     }},
    {"DestroyJointWhileUnlocked", "b2_world.cpp:282", "IsLocked() == false",
     [] {
       BareWorld bare;
       b2RevoluteJointDef pin;
       pin.Initialize(bare.circle({5, 0}, 1), bare.circle({7, 0}, 1), {6, 0});
       b2Joint* joint = bare.world->CreateJoint(&pin);
       bare.insideContact([&] { bare.world->DestroyJoint(joint); });
     },
     [](Sandbox& s) {
       const int bodies = bodyCount(s.world);
       s.insideContact([&] {
         s.expectDeferred([&] { s.rod.destroy(); });
         EXPECT_FALSE(s.rod.isJoint()) << "no copy has it from the call on";
       });
       EXPECT_EQ(s.world.getWorld()->GetJointCount(), 0);
       EXPECT_EQ(bodyCount(s.world), bodies);
     }},
    // Freeing the world from inside its step frees the step's own scratch memory under it.
    // Box2D asserts when that memory is in use: in a contact begun by continuous collision.
    {"StackAllocatorEmptyWhenFreed", "b2_stack_allocator.cpp:36", "m_index == 0",
     [] {
       BareWorld bare;
       bare.circle({0, 0}, 0.5f)->SetLinearVelocity({0, 1000});
       bare.inside = [&] { bare.world.reset(); };
       for (int i = 0; i < 30 && bare.world; ++i) bare.step();
     },
     [](Sandbox& s) {
       s.insideContact([&] {
         s.expectRefused("PhysicsWorld :: init : - world is stepping -", [&] { s.world.init(); });
       });
     }},
};

// A body's kind changed: Box2D ends its contacts as it changes it, raising their end events
// from inside SetType.
const Reachable BODY_KINDS[] = {
    {"SetTypeWhileUnlocked", "b2_body.cpp:113", "m_world->IsLocked() == false",
     [] {
       BareWorld bare;
       b2Body* other = bare.circle({5, 0}, 1);
       bare.insideContact([&] { other->SetType(b2_kinematicBody); });
     },
     [](Sandbox& s) {
       s.insideContact([&] {
         s.expectRefused("PhysicsShape :: setKinematic : - world is stepping -",
                         [&] { s.bob.setKinematic(true); });
       });
     }},
    // A step from the end of a contact that SetType ends: the contact, not yet gone, is between
    // a kinematic body and a static one.
    {"TimeOfImpactBetweenBodiesOneOfThemDynamic", "b2_world.cpp:649",
     "typeA == b2_dynamicBody || typeB == b2_dynamicBody",
     [] {
       BareWorld bare;
       b2Body* resting = bare.circle({0, 9.5f}, 0.5f);
       bare.step();
       bare.ending = [&] { bare.step(); };
       resting->SetType(b2_kinematicBody);
     },
     [](Sandbox& s) {
       s.world.update();  // the ball's contact with the floor begins
       bool ended = false;
       const auto id = s.world.contactEndEvents.subscribe([&](const void*, PhysicsContactArgs&) {
         if (std::exchange(ended, true)) return;
         s.expectRefused("PhysicsWorld :: update : - world is destroying a body -",
                         [&] { s.world.update(); });
       });
       s.ball.setKinematic(true);
       s.world.contactEndEvents.unsubscribe(id);
       EXPECT_TRUE(ended) << "no contact ended";
     }},
};

/// Box2D's joint of `def` between two circles of a bare world, 2 m apart, made at once.
template <class Def, class... Args>
b2Joint* bareJoint(BareWorld& bare, Args... args) {
  Def def;
  def.Initialize(bare.circle({0, 0}, 0.5f), bare.circle({2, 0}, 0.5f), args...);
  return bare.world->CreateJoint(&def);
}

/// The layer's joint between the ground and the bob, made by `setup`, refusing the limits for
/// `reason`.
std::function<void(Sandbox&)> limitsRefused(std::function<void(Sandbox&, PhysicsJoint&)> setup,
                                            float lower, float upper, std::string reason) {
  return [=](Sandbox& s) {
    PhysicsJoint joint;
    setup(s, joint);
    ASSERT_TRUE(joint.isJoint());
    s.expectRefused("PhysicsJoint :: setLimits : - " + reason + " -",
                    [&] { joint.setLimits(lower, upper); });
  };
}

void revoluteToTheBob(Sandbox& s, PhysicsJoint& joint) {
  joint.setupRevolute(s.world, s.world.ground(), s.bob, {200, 300});
}

void prismaticToTheBob(Sandbox& s, PhysicsJoint& joint) {
  joint.setupPrismatic(s.world, s.world.ground(), s.bob, {200, 300}, {0, 1});
}

void wheelToTheBob(Sandbox& s, PhysicsJoint& joint) {
  joint.setupWheel(s.world, s.world.ground(), s.bob, {200, 300}, {0, 1});
}

const std::string OUT_OF_ORDER = "lower limit must not be above the upper limit";

// Joint limits, in order, and a pulley's ratio.
const Reachable JOINTS[] = {
    {"RevoluteLimitsInOrder", "b2_revolute_joint.cpp:427", "lower <= upper",
     [] {
       BareWorld bare;
       static_cast<b2RevoluteJoint*>(bareJoint<b2RevoluteJointDef>(bare, b2Vec2(1, 0)))
           ->SetLimits(1, -1);
     },
     limitsRefused(revoluteToTheBob, 10, -10, OUT_OF_ORDER)},
    // A NaN limit is in no order: the assertion's comparison is false.
    {"RevoluteLimitsInOrderNotNaN", "b2_revolute_joint.cpp:427", "lower <= upper",
     [] {
       BareWorld bare;
       static_cast<b2RevoluteJoint*>(bareJoint<b2RevoluteJointDef>(bare, b2Vec2(1, 0)))
           ->SetLimits(NaN, 0);
     },
     limitsRefused(revoluteToTheBob, NaN, 0, "lower limit must be finite")},
    {"PrismaticLimitsInOrder", "b2_prismatic_joint.cpp:534", "lower <= upper",
     [] {
       BareWorld bare;
       static_cast<b2PrismaticJoint*>(
           bareJoint<b2PrismaticJointDef>(bare, b2Vec2(1, 0), b2Vec2(1, 0)))
           ->SetLimits(1, -1);
     },
     limitsRefused(prismaticToTheBob, 10, -10, OUT_OF_ORDER)},
    {"WheelLimitsInOrder", "b2_wheel_joint.cpp:544", "lower <= upper",
     [] {
       BareWorld bare;
       static_cast<b2WheelJoint*>(bareJoint<b2WheelJointDef>(bare, b2Vec2(1, 0), b2Vec2(0, 1)))
           ->SetLimits(1, -1);
     },
     limitsRefused(wheelToTheBob, 10, -10, OUT_OF_ORDER)},
    {"PulleyRatioAboveEpsilon", "b2_pulley_joint.cpp:55", "ratio > ",
     [] {
       BareWorld bare;
       bareJoint<b2PulleyJointDef>(bare, b2Vec2(0, -5), b2Vec2(2, -5), b2Vec2(0, 0), b2Vec2(2, 0),
                                   0.0f);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsJoint :: setupPulley : - ratio must be from 0.01 to 100 -", [&] {
         PhysicsJoint().setupPulley(s.world, s.ball, s.bob, {500, 100}, {200, 100}, {500, 750},
                                    {200, 300}, 0);
       });
     }},
};

// The same body twice, and two ends of one joint on one body.
const Reachable BODIES[] = {
    {"BodyCountAboveZero", "b2_world.cpp:141", "m_bodyCount > 0",
     [] {
       b2World world(b2Vec2(0, 10));
       const b2BodyDef def;
       b2Body* body = world.CreateBody(&def);
       world.DestroyBody(body);
       world.DestroyBody(body);
     },
     [](Sandbox& s) {
       PhysicsCircle copy = s.ball;
       s.ball.destroy();
       s.expectRefused("- body is not defined -", [&] { copy.destroy(); });
     }},
    {"JointBodiesDiffer", "b2_joint.cpp:227", "def->bodyA != def->bodyB",
     [] {
       BareWorld bare;
       b2Body* body = bare.circle({0, 0}, 1);
       b2DistanceJointDef rod;
       rod.Initialize(body, body, {0, 0}, {1, 0});
       bare.world->CreateJoint(&rod);
     },
     [](Sandbox& s) {
       const PhysicsCircle same = s.ball;
       s.expectRefused("PhysicsJoint :: setupDistance : - shapes are the same body -", [&] {
         PhysicsJoint().setupDistance(s.world, s.ball, same, {500, 750}, {510, 750});
       });
     }},
};

// A body's mass: an area and a rotational inertia that are finite and above zero.
const Reachable MASSES[] = {
    {"InertiaAboveZeroWithAnInfiniteRadius", "b2_body.cpp:332", "m_I > 0.0f",
     [] {
       BareWorld().circle({0, 0}, INF);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsCircle :: setup : - radius " + SIZE + " -",
                       [&] { dropCircle(s.world, 100, 100, INF); });
     }},
    {"InertiaAboveZeroWithAnInfiniteDensity", "b2_body.cpp:332", "m_I > 0.0f",
     [] {
       BareWorld().circle({0, 0}, pixelsToMetres(20), INF);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsCircle :: setup : - " + DENSITY + " -",
                       [&] { dropCircle(s.world, 100, 100, 20, INF); });
     }},
    // Finite, but the mass overflows.
    {"InertiaAboveZeroWithAHugeDensity", "b2_body.cpp:332", "m_I > 0.0f",
     [] {
       BareWorld().circle({0, 0}, pixelsToMetres(60), 1e38f);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsCircle :: setup : - " + DENSITY + " -",
                       [&] { dropCircle(s.world, 100, 100, 60, 1e38f); });
     }},
    {"PolygonMassAreaAboveEpsilon", "b2_polygon_shape.cpp:422", "area > ",
     [] {
       BareWorld bare;
       b2Body* body = bare.circle({0, 0}, 1);
       b2PolygonShape speck;
       speck.SetAsBox(pixelsToMetres(0.003f) / 2, pixelsToMetres(0.003f) / 2);
       body->CreateFixture(&speck, 1);
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsRect :: setup : - width " + SIZE + " -", [&] {
         PhysicsRect speck;
         speck.setPhysics(1, 0, 0);
         speck.setup(s.world, 100, 100, 0.003f, 0.003f);
       });
     }},
    // Continuous collision of a circle with the walls, on the first step.
    {"TimeOfImpactTargetAboveTolerance", "b2_time_of_impact.cpp:283", "target > tolerance",
     [] {
       BareWorld bare;
       bare.circle({0, 5}, NaN);
       bare.step();
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsCircle :: setup : - radius " + SIZE + " -",
                       [&] { dropCircle(s.world, 100, 100, NaN); });
     }},
};

// Queries: a ray that Box2D's tree can cast.

/// Takes every fixture along a ray.
class EveryFixture : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override { return 1; }
};

/// The layer's two ray casts from fromPx to toPx: no hit, no message, nothing changed.
std::function<void(Sandbox&)> rayCastsFindNothing(Vec2f fromPx, Vec2f toPx) {
  return [=](Sandbox& s) {
    s.expectQuiet([&] {
      EXPECT_FALSE(s.world.rayCast(fromPx, toPx).has_value());
      EXPECT_THAT(s.world.rayCastAll(fromPx, toPx), IsEmpty());
    });
  };
}

const Reachable QUERIES[] = {
    {"RayCastLongerThanZero", "b2_dynamic_tree.h:228", "r.LengthSquared() > 0.0f",
     [] {
       EveryFixture every;
       BareWorld().world->RayCast(&every, {0, 5}, {0, 5});
     },
     rayCastsFindNothing({500, 700}, {500, 700})},
    // 10^-23 m apart: the squared length underflows to 0.
    {"RayCastLongerThanZeroSquared", "b2_dynamic_tree.h:228", "r.LengthSquared() > 0.0f",
     [] {
       EveryFixture every;
       BareWorld().world->RayCast(&every, {0, 0}, {1e-23f, 0});
     },
     rayCastsFindNothing({0, 0}, {3e-22f, 0})},
};

// Walls, polygons and chains: Box2D's own shape set-up, and a circle meeting walls.

/// Box2D's polygon of the corners, in metres as the layer converts them.
void boxTwoDPolygon(const std::vector<Vec2f>& cornersPx) {
  const std::vector<b2Vec2> corners = metres(cornersPx);
  b2PolygonShape().Set(corners.data(), static_cast<int32>(corners.size()));
}

/// Box2D's chain through the points, in metres as the layer converts them.
void boxTwoDChain(const std::vector<Vec2f>& pointsPx, bool loop) {
  const std::vector<b2Vec2> points = metres(pointsPx);
  const auto count = static_cast<int32>(points.size());
  b2ChainShape chain;
  if (loop) {
    chain.CreateLoop(points.data(), count);
  } else {
    chain.CreateChain(points.data(), count, points.front(), points.back());
  }
}

/// The layer's dynamic polygon of the same corners, refused for `reason`.
std::function<void(Sandbox&)> polygonRefused(std::vector<Vec2f> cornersPx, std::string reason) {
  return [=](Sandbox& s) {
    s.expectRefused("PhysicsPolygon :: setup : - " + reason + " -", [&] {
      PhysicsPolygon polygon;
      polygon.setPhysics(1, 0, 0);
      polygon.setup(s.world, cornersPx);
    });
  };
}

/// The layer's edge through the same points, refused for `reason`.
std::function<void(Sandbox&)> edgeRefused(std::vector<Vec2f> pointsPx, bool loop,
                                          std::string reason) {
  return [=](Sandbox& s) {
    s.expectRefused("PhysicsEdge :: setup : - " + reason + " -",
                    [&] { PhysicsEdge().setup(s.world, pointsPx, loop); });
  };
}

std::vector<Vec2f> ninePoints() {
  std::vector<Vec2f> points;
  for (int i = 0; i < 9; ++i) {
    const float angle = 0.7f * static_cast<float>(i);
    points.push_back({30 * std::cos(angle), 30 * std::sin(angle)});
  }
  return points;
}

const std::vector<Vec2f> NINE = ninePoints();
// 0.03 px (0.001 m) apart: Box2D welds points closer than half its slop into one.
const std::vector<Vec2f> WELDED{{100, 100}, {100.03f, 100}, {130, 130}};
const std::vector<Vec2f> WITH_AN_INFINITE_POINT{{0, 0}, {30, 0}, {INF, 30}};
// Two infinite points leave an edge between them that is not a number.
const std::vector<Vec2f> WITH_TWO_INFINITE_POINTS{{INF, 60}, {15, 30}, {INF, -30}, {30, 30}};
const std::vector<Vec2f> IN_A_LINE{{100, 100}, {110, 100}, {120, 100}};
// The third corner lies one float above the line through the other two, in metres too.
const std::vector<Vec2f> SLIVER{{100, 100}, {110, 100}, {105, 100.00001f}};
// 0.4 - 0.25 is exactly 0.15f, but in metres the two are no farther apart than the slop.
const std::vector<Vec2f> SLOP_APART{{0.25f, 100}, {0.4f, 100}, {50, 100}};
const std::vector<Vec2f> WITH_A_NAN_POINT{{100, 100}, {NaN, 100}, {200, 100}};
const std::vector<Vec2f> LOOP_TOO_CLOSE{{100, 100}, {100.1f, 100}, {150, 150}};
const std::vector<Vec2f> LOOP_CLOSING_TOO_CLOSE{{100, 100}, {200, 100}, {100.1f, 100}};

const Reachable REACHABLE_SHAPES[] = {
    // Walls with a corner that is not a number, met by a circle. Walls of zero width do not
    // reach it: Box2D meets a zero-length edge at its end point.
    {"EdgeCircleDenominatorAboveZero", "b2_collide_edge.cpp:141", "den > 0.0f",
     [] {
       BareWorld bare;
       const b2BodyDef atOrigin;
       b2Body* walls = bare.world->CreateBody(&atOrigin);
       // The edges of createBounds(NaN, 0, 1024, 768): right, left, top, bottom.
       const float left = pixelsToMetres(NaN);
       const float right = left + pixelsToMetres(1024);
       const float bottom = pixelsToMetres(768);
       const b2Vec2 sides[4][2] = {{{right, 0}, {right, bottom}},
                                   {{left, 0}, {left, bottom}},
                                   {{left, 0}, {right, 0}},
                                   {{left, bottom}, {right, bottom}}};
       b2EdgeShape edge;
       for (const auto& side : sides) {
         edge.SetTwoSided(side[0], side[1]);
         walls->CreateFixture(&edge, 0);
       }
       bare.circle({5, 5}, 0.5f);
       bare.step();
     },
     [](Sandbox& s) {
       s.expectRefused("PhysicsWorld :: createBounds : - corner " + POINT_REFUSAL + " -",
                       [&] { s.world.createBounds(NaN, 0, 1024, 768); });
     }},
    {"PolygonCountFromThreeToEight", "b2_polygon_shape.cpp:120", "3 <= count && count <= 8",
     [] { boxTwoDPolygon(NINE); }, polygonRefused(NINE, "needs 3 to 8 points, not 9")},
    {"PolygonWeldedToThreeVertices", "b2_polygon_shape.cpp:156", "false",
     [] { boxTwoDPolygon(WELDED); },
     polygonRefused(WELDED, "points 0 and 1 are too close together")},
    {"PolygonHullBelowEightVertices", "b2_polygon_shape.cpp:183", "m < 8",
     [] { boxTwoDPolygon(WITH_AN_INFINITE_POINT); },
     polygonRefused(WITH_AN_INFINITE_POINT, "point " + POINT_REFUSAL)},
    {"PolygonHullOfThreeVertices", "b2_polygon_shape.cpp:222", "false",
     [] { boxTwoDPolygon(IN_A_LINE); }, polygonRefused(IN_A_LINE, "points are not convex")},
    {"PolygonEdgesLongerThanEpsilon", "b2_polygon_shape.cpp:241", "edge.LengthSquared() > ",
     [] { boxTwoDPolygon(WITH_TWO_INFINITE_POINTS); },
     polygonRefused(WITH_TWO_INFINITE_POINTS, "point " + POINT_REFUSAL)},
    {"PolygonAreaAboveEpsilon", "b2_polygon_shape.cpp:113", "area > ",
     [] { boxTwoDPolygon(SLIVER); },
     polygonRefused(SLIVER, "point 0 is too close to the line through its neighbours")},
    {"ChainOfTwoVertices", "b2_chain_shape.cpp:71", "count >= 2",
     [] {
       boxTwoDChain({{100, 100}}, false);
     },
     edgeRefused({{100, 100}}, false, "needs at least 2 points, not 1")},
    {"LoopOfThreeVertices", "b2_chain_shape.cpp:46", "count >= 3",
     [] {
       boxTwoDChain({{100, 100}, {200, 100}}, true);
     },
     edgeRefused({{100, 100}, {200, 100}}, true, "needs at least 3 points, not 2")},
    {"ChainVerticesFartherApartThanTheSlop", "b2_chain_shape.cpp:75",
     "b2DistanceSquared(vertices[i-1], vertices[i]) > ", [] { boxTwoDChain(SLOP_APART, false); },
     edgeRefused(SLOP_APART, false, "points 0 and 1 are too close together")},
    {"ChainVerticesFartherApartThanTheSlopNotNaN", "b2_chain_shape.cpp:75",
     "b2DistanceSquared(vertices[i-1], vertices[i]) > ",
     [] { boxTwoDChain(WITH_A_NAN_POINT, false); },
     edgeRefused(WITH_A_NAN_POINT, false, "point " + POINT_REFUSAL)},
    // CreateLoop leaves out the segment back to the first point; the copy that CreateFixture
    // makes, a chain through the closing point, checks it.
    {"ChainVerticesFartherApartThanTheSlopClosingALoop", "b2_chain_shape.cpp:75",
     "b2DistanceSquared(vertices[i-1], vertices[i]) > ",
     [] {
       b2ChainShape loop;
       const std::vector<b2Vec2> points = metres(LOOP_CLOSING_TOO_CLOSE);
       loop.CreateLoop(points.data(), static_cast<int32>(points.size()));
       BareWorld().floor->CreateFixture(&loop, 0);
     },
     edgeRefused(LOOP_CLOSING_TOO_CLOSE, true, "points 0 and 2 are too close together")},
    {"LoopVerticesFartherApartThanTheSlop", "b2_chain_shape.cpp:57", "b2DistanceSquared(v1, v2) > ",
     [] { boxTwoDChain(LOOP_TOO_CLOSE, true); },
     edgeRefused(LOOP_TOO_CLOSE, true, "points 0 and 1 are too close together")},
};

INSTANTIATE_TEST_SUITE_P(BodyDefinitions, Box2DAssertion, testing::ValuesIn(BODY_DEFINITIONS),
                         ByName());
INSTANTIATE_TEST_SUITE_P(InsideAStep, Box2DAssertion, testing::ValuesIn(INSIDE_A_STEP), ByName());
INSTANTIATE_TEST_SUITE_P(BodyKinds, Box2DAssertion, testing::ValuesIn(BODY_KINDS), ByName());
INSTANTIATE_TEST_SUITE_P(Joints, Box2DAssertion, testing::ValuesIn(JOINTS), ByName());
INSTANTIATE_TEST_SUITE_P(Bodies, Box2DAssertion, testing::ValuesIn(BODIES), ByName());
INSTANTIATE_TEST_SUITE_P(Masses, Box2DAssertion, testing::ValuesIn(MASSES), ByName());
INSTANTIATE_TEST_SUITE_P(Queries, Box2DAssertion, testing::ValuesIn(QUERIES), ByName());
INSTANTIATE_TEST_SUITE_P(Shapes, Box2DAssertion, testing::ValuesIn(REACHABLE_SHAPES), ByName());

}  // namespace
