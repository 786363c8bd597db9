// PhysicsCircle on a real b2World: set-up from the material, its random colour, and its
// drawing through the recording backend.
#include "ballpit/physics/physics_circle.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/random.h"
#include "draw_support.h"
#include "log_capture.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Color;
using platform::Vec2f;
using ::testing::ElementsAre;

// GoogleTest builds a new fixture object for each test, so the body counts below begin with an
// empty world and no test sees another's bodies.
class PhysicsCircleTest : public ::testing::Test {
 protected:
  void SetUp() override { makeWorld(world, 0, 10); }
  PhysicsWorld world;
};

TEST_F(PhysicsCircleTest, SetupMakesOneBodyWithOneCircleFixtureFromTheMaterial) {
  PhysicsCircle circle;
  // The material has to be set before setup, which builds the fixture from it: the 0.9 comes back
  // below as restitution, the two ones as density and friction.
  circle.setPhysics(1, 0.9f, 1);
  circle.setup(world.getWorld(), 300, 150, 30);

  ASSERT_NE(circle.body, nullptr);
  EXPECT_EQ(bodyCount(world), 1);
  EXPECT_EQ(circle.body->GetWorld(), world.getWorld());
  EXPECT_EQ(circle.body->GetType(), b2_dynamicBody);
  // Setup takes pixels and the body lives in metres, at 30 pixels to the metre: 300 / 30 = 10 and
  // 150 / 30 = 5. getPosition converts back, and radius stays in pixels while the shape holds 30 /
  // 30 = 1.
  EXPECT_EQ(circle.body->GetPosition(), b2Vec2(10, 5));
  EXPECT_EQ(circle.getPosition(), (Vec2f{300, 150}));
  EXPECT_EQ(circle.radius, 30.0f);

  const b2Fixture* f = circle.body->GetFixtureList();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetNext(), nullptr);
  // Fatal on purpose, because the cast on the next line is only valid for a circle shape.
  ASSERT_EQ(f->GetType(), b2Shape::e_circle);
  const auto* shape = static_cast<const b2CircleShape*>(f->GetShape());
  EXPECT_EQ(shape->m_radius, 1.0f);
  EXPECT_EQ(shape->m_p, b2Vec2(0, 0));
  EXPECT_EQ(f->GetDensity(), 1.0f);
  EXPECT_EQ(f->GetFriction(), 1.0f);
  EXPECT_EQ(f->GetRestitution(), 0.9f);
  EXPECT_FALSE(f->IsSensor());
  // The temporary shape ended with setup; nothing may point at it any more.
  EXPECT_EQ(circle.fixtureDef.shape, nullptr);
}

TEST_F(PhysicsCircleTest, DensityZeroMakesAStaticBodyThatOthersLandOn) {
  PhysicsCircle post;
  // Without a setPhysics call the defaults apply, and they give a static body with no friction and
  // no restitution.
  post.setup(world.getWorld(), 300, 400, 30);
  ASSERT_NE(post.body, nullptr);
  EXPECT_EQ(post.body->GetType(), b2_staticBody);
  EXPECT_EQ(post.body->GetFixtureList()->GetFriction(), 0.0f);
  EXPECT_EQ(post.body->GetFixtureList()->GetRestitution(), 0.0f);

  // Released straight above the post, at the same x, so the ball comes to rest on top instead of
  // rolling off.
  PhysicsCircle ball = dropCircle(world, 300, 300, 20, 1, 0);
  stepSeconds(world, 3);
  EXPECT_EQ(post.getPosition(), (Vec2f{300, 400}));
  EXPECT_NEAR(ball.getPosition().x, 300, 0.5f);
  // Touching circles have their centres 30 + 20 pixels apart, so the ball rests near y = 350. The
  // tolerance leaves room for the small overlap Box2D permits in a contact.
  EXPECT_NEAR(ball.getPosition().y, 400 - 30 - 20, 1.0f);
}

// Every setup draws the colour first, with or without a world, consuming one rand() value.
TEST_F(PhysicsCircleTest, SetupDrawsExactlyOneRandomColourFirst) {
  // The cast gives both list elements the type b2World*; a bare nullptr beside a pointer would not
  // let the list's type be deduced.
  for (b2World* target : {static_cast<b2World*>(nullptr), world.getWorld()}) {
    SCOPED_TRACE(target == nullptr ? "null world" : "world");
    // The first seeding records two values and the second replays the same sequence for the
    // circle.
    platform::seedRandom(1234);
    const int sample = std::rand();
    const int next = std::rand();
    platform::seedRandom(1234);

    PhysicsCircle circle;
    circle.setPhysics(1, 0, 1);
    circle.setup(target, 300, 150, 30);
    EXPECT_EQ(circle.blueLevel, static_cast<int>(platform::randomFromSample(0, 255, sample)));
    // Getting the second value here proves that one was consumed: had none been drawn this would
    // be the first value, and after two draws it would be the third.
    EXPECT_EQ(std::rand(), next);
  }
}

TEST_F(PhysicsCircleTest, SetupWithoutAWorldLogsAndLeavesTheCircleWithoutBody) {
  PhysicsCircle circle;
  // A marker value: still finding 12 afterwards shows that the failed setup did not store its
  // radius of 30.
  circle.radius = 12;
  LogCapture log(platform::LogLevel::Verbose);
  circle.setup(nullptr, 300, 150, 30);
  EXPECT_THAT(log.lines,
              ElementsAre(noticeLine("PhysicsCircle :: setup : - must have a valid world -")));
  EXPECT_EQ(circle.body, nullptr);
  EXPECT_EQ(circle.radius, 12.0f);
  EXPECT_EQ(bodyCount(world), 0);
}

TEST_F(PhysicsCircleTest, SetupTwiceLeavesTwoBodiesAndDrawsTheSecond) {
  PhysicsCircle circle;
  circle.setPhysics(1, 0, 1);
  circle.setup(world.getWorld(), 300, 150, 30);
  // The second setup overwrites circle.body, while the first body stays in the world, so its
  // pointer is kept to check that it has not moved.
  b2Body* first = circle.body;
  circle.setup(world.getWorld(), 600, 300, 20);

  EXPECT_EQ(bodyCount(world), 2);
  EXPECT_NE(circle.body, first);
  EXPECT_EQ(first->GetPosition(), b2Vec2(10, 5));

  FrameRecorder frame;
  const auto vertices = frame.record([&] { circle.draw(); });
  // One disc is 60 vertices, so this count also rules out a disc for the first body.
  ASSERT_EQ(vertices.size(), 60u);
  expectDisc(vertices, 0, {600, 300}, 20, 0, Color(0, 255, circle.blueLevel));
}

// The disc, and the pale overlay exactly while the body sleeps: white at alpha 100 over the
// disc's own pixels, which the canvas folds into the disc's colour.
TEST_F(PhysicsCircleTest, DrawPaintsTheDiscAndAPaleOverlayWhileAsleep) {
  struct Case {
    const char* name;
    float density;
    bool asleep;
    bool overlay;
  };
  const Case cases[] = {
      {"awake", 1, false, false}, {"asleep", 1, true, true}, {"static", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsCircle circle = dropCircle(world, 300, 150, 30, c.density);
    // Sleep is forced, and the world is not stepped afterwards, so the state holds until the draw.
    if (c.asleep) circle.body->SetAwake(false);
    const Color own(0, 255, circle.blueLevel);

    FrameRecorder frame;
    const auto vertices = frame.record([&] {
      // This differs from the circle's own colour, whose green is 255, so the getColor check below
      // can only pass if draw sets the colour itself.
      platform::setColor(Color(9, 9, 9));
      circle.draw();
      // The transform and blending are back as they were; the colour is the circle's own.
      EXPECT_EQ(frame.canvas.matrix().apply({0, 0}), (Vec2f{0, 0}));
      EXPECT_FALSE(frame.canvas.alphaBlending());
      EXPECT_EQ(platform::getColor(), own);
    });
    // The same count holds for the sleeping case, since the overlay changes the disc's colour and
    // adds no vertices.
    ASSERT_EQ(vertices.size(), 60u);
    // White at alpha 100 contributes 255 * 100 / 255 = 100, and the disc keeps 155 / 255 of its
    // channel. So 0 becomes 100, 255 stays 255, and a blue of 51 becomes 131.
    const auto pale = [](int channel) {
      return static_cast<int>(std::lround(100 + channel * 155.0 / 255.0));
    };
    expectDisc(vertices, 0, {300, 150}, 30, 0,
               c.overlay ? Color(pale(0), pale(255), pale(circle.blueLevel)) : own);
  }
}

TEST_F(PhysicsCircleTest, DrawTurnsTheDiscWithItsBody) {
  PhysicsCircle circle = dropCircle(world, 300, 150, 30);
  circle.body->SetTransform(circle.body->GetPosition(), platform::PI / 2);

  FrameRecorder frame;
  const auto vertices = frame.record([&] { circle.draw(); });
  ASSERT_EQ(vertices.size(), 60u);
  expectDisc(vertices, 0, {300, 150}, 30, platform::PI / 2, Color(0, 255, circle.blueLevel));
  // The first rim point, at angle 0 unturned, now lies straight below the centre.
  EXPECT_NEAR(vertices[1].x, 300, 1e-3f);
  // With y growing downwards, a quarter turn moves the point from (330, 150) to (300, 180).
  EXPECT_NEAR(vertices[1].y, 180, 1e-3f);
}

TEST_F(PhysicsCircleTest, DrawWithoutBodyDrawsNothingAndLogsEveryTime) {
  PhysicsCircle circle;
  // Done before the log capture begins, so the notice from setup is not among the lines compared
  // below.
  circle.setup(nullptr, 300, 150, 30);
  LogCapture log(platform::LogLevel::Verbose);
  FrameRecorder frame;
  const auto vertices = frame.record([&] {
    circle.draw();
    circle.draw();
  });
  EXPECT_TRUE(vertices.empty());
  EXPECT_THAT(log.lines, ElementsAre(errorLine("- body is not defined -"),
                                     errorLine("- body is not defined -")));
}

}  // namespace
