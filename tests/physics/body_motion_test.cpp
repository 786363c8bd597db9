// Body kinds and motion: kinematic platforms, damping as Box2D means it, turning, bullets.
#include <gtest/gtest.h>

#include <cmath>

#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_rect.h"
#include "physics_support.h"

namespace {

using namespace testsupport;

PhysicsRect boxAt(PhysicsWorld& world, float x, float y, float w, float h, float density = 1) {
  PhysicsRect box;
  box.setPhysics(density, 0, 0.6f);
  box.setup(world, x, y, w, h);
  return box;
}

TEST(BodyMotion, AKinematicPlatformCarriesABoxAndNothingMovesIt) {
  PhysicsWorld world;
  makeSandboxWorld(world, 0, 10, false);
  PhysicsRect platform;
  platform.setKinematic(true);
  platform.setPhysics(1, 0, 1);
  platform.setup(world, 300, 400, 200, 20);
  ASSERT_EQ(platform.getBody()->GetType(), b2_kinematicBody);
  PhysicsRect box = boxAt(world, 300, 370, 30, 30);
  stepSeconds(world, 1);
  ASSERT_NEAR(box.getPosition().y, 375, 1) << "the box rests on the platform";

  platform.setVelocity(2, -1);  // 60 px/s right, 30 px/s up
  stepSeconds(world, 1);
  // Gravity and the box's weight do not move the platform off its path.
  EXPECT_NEAR(platform.getPosition().x, 360, 1e-3f);
  EXPECT_NEAR(platform.getPosition().y, 370, 1e-3f);
  EXPECT_NEAR(box.getPosition().y, 345, 1) << "carried up";
  EXPECT_GT(box.getPosition().x, 340) << "carried along by friction";

  // Back to the kind its material chose: dynamic, and it falls.
  platform.setKinematic(false);
  EXPECT_EQ(platform.getBody()->GetType(), b2_dynamicBody);
  PhysicsRect wall;
  wall.setKinematic(true);
  wall.setup(world, 0, 0, 10, 10);
  wall.setKinematic(false);
  EXPECT_EQ(wall.getBody()->GetType(), b2_staticBody) << "density 0";
}

// A spring between two bodies without mass holds nothing, and makes nothing that is not a
// number: a platform on a spring to the ground, and one on a spring to a static post.
TEST(BodyMotion, ASpringBetweenBodiesWithoutMassStaysFinite) {
  PhysicsWorld world;
  makeSandboxWorld(world, 0, 10, false);
  PhysicsRect post = boxAt(world, 100, 400, 20, 20, 0);
  PhysicsRect platform;
  platform.setKinematic(true);
  platform.setPhysics(1, 0, 1);
  platform.setup(world, 300, 400, 200, 20);
  platform.setVelocity(1, 0);
  PhysicsJoint toTheGround;
  toTheGround.setupDistance(world, world.ground(), platform, {300, 300}, {300, 400}, 2, 0.5f);
  PhysicsJoint toThePost;
  toThePost.setupDistance(world, post, platform, {100, 400}, {300, 400});
  toThePost.setSpring(1, 0);
  ASSERT_TRUE(toTheGround.isJoint() && toThePost.isJoint());
  stepSeconds(world, 1);
  EXPECT_NEAR(platform.getPosition().x, 330, 1e-3f);
  EXPECT_EQ(post.getPosition(), (platform::Vec2f{100, 400}));
  EXPECT_EQ(world.ground().getPosition(), (platform::Vec2f{0, 0}));
}

TEST(BodyMotion, DampingAndTurningAsBoxTwoDMeansThem) {
  PhysicsWorld world;
  makeWorld(world, 0, 0);
  PhysicsRect box = boxAt(world, 300, 300, 20, 20);
  box.setLinearDamping(0.5f);
  box.setAngularDamping(2);
  box.setVelocity(4, 0);
  box.setAngularVelocity(180);
  EXPECT_NEAR(box.getAngularVelocity(), 180, 1e-3f);
  const int steps = 60;
  for (int i = 0; i < steps; ++i) world.update();
  // Box2D damps each step by 1 / (1 + dt · c).
  const double dt = 1.0 / 60;
  EXPECT_NEAR(box.getVelocity().x, 4 * std::pow(1 / (1 + dt * 0.5), steps), 1e-4);
  EXPECT_NEAR(box.getAngularVelocity(), 180 * std::pow(1 / (1 + dt * 2), steps), 1e-2);
  // Bodies made later take the settings too.
  PhysicsRect later = box;
  later.setup(world, 500, 300, 20, 20);
  EXPECT_EQ(later.getBody()->GetLinearDamping(), 0.5f);
  EXPECT_EQ(later.getBody()->GetAngularDamping(), 2.0f);
  EXPECT_NEAR(box.getMass(), 20.0 * 20 / 900, 1e-6);
}

TEST(BodyMotion, ABulletDoesNotTunnelThroughAThinMovingWall) {
  // A 4 px ball at 300 m/s crosses 10 px walls in a fraction of a step; only a bullet is
  // tested against moving bodies between steps.
  for (const bool bullet : {false, true}) {
    PhysicsWorld world;
    makeWorld(world, 0, 0);
    PhysicsRect wall = boxAt(world, 600, 300, 10, 200, 1000);
    wall.setVelocity(0, 0.001f);
    PhysicsCircle ball = dropCircle(world, 100, 300, 4, 1, 0);
    ball.setBullet(bullet);
    ball.setVelocity(300, 0);
    stepSeconds(world, 0.2f);
    EXPECT_EQ(ball.getPosition().x < 600, bullet) << (bullet ? "bullet" : "plain");
  }
}

}  // namespace
