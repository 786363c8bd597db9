// Copies of a shape share one link to their body: once it goes, through any copy, through
// Box2D or with the world, no copy has it, and `alive` on several copies removes it once.
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "log_capture.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Vec2f;
using ::testing::ElementsAre;

class ShapeCopies : public ::testing::Test {
 protected:
  void SetUp() override { makeSandboxWorld(world); }

  PhysicsRect boxAt(float xPx) {
    PhysicsRect box;
    box.setPhysics(1, 0, 0.5f);
    box.setup(world, xPx, 300, 40, 20);
    return box;
  }

  // Walls only, once every shape of the test has gone.
  int bodiesBesidesTheWalls() { return bodyCount(world) - 1; }

  PhysicsWorld world;
};

// Every operation of a copy whose body has gone acts as on a shape that never had one.
void expectNoBody(PhysicsRect& shape) {
  LogCapture log(platform::LogLevel::Verbose);
  EXPECT_EQ(shape.getBody(), nullptr);
  EXPECT_EQ(shape.getPosition(), (Vec2f{0, 0}));
  EXPECT_EQ(shape.getRotation(), 0.0f);
  shape.setPosition(10, 10);
  shape.setVelocity(1, 1);
  shape.addForce({1, 0}, 1);
  shape.draw();
  EXPECT_FALSE(shape.isBody());
  shape.destroy();
  EXPECT_THAT(
      log.lines,
      ElementsAre(noticeLine("- Body is NULL -"), errorLine("- body is not defined -"),
                  errorLine("- body is not defined -"), errorLine("- body is not defined -"),
                  noticeLine("- must have a valid world -")));
}

TEST_F(ShapeCopies, DestroyOnOneCopyTakesTheBodyFromEveryCopy) {
  PhysicsRect a = boxAt(300);
  PhysicsRect b = a;
  PhysicsRect c;
  c = b;
  ASSERT_EQ(c.getBody(), a.body);
  ASSERT_EQ(bodiesBesidesTheWalls(), 1);

  a.destroy();
  EXPECT_EQ(a.body, nullptr);
  EXPECT_TRUE(a.dead);
  EXPECT_EQ(bodiesBesidesTheWalls(), 0);
  // The other copies keep their own field (documented as valid only with a body), but no
  // operation goes by it.
  EXPECT_FALSE(b.dead);
  expectNoBody(b);
  expectNoBody(c);
  EXPECT_EQ(bodiesBesidesTheWalls(), 0);
}

TEST_F(ShapeCopies, AliveOnSeveralCopiesRemovesTheBodyOnceWhenTheLastOfThemGoes) {
  {
    PhysicsRect a = boxAt(300);
    a.alive = true;
    {
      const PhysicsRect b = a;  // alive too
      EXPECT_EQ(bodiesBesidesTheWalls(), 1);
    }
    EXPECT_EQ(bodiesBesidesTheWalls(), 1);
    EXPECT_TRUE(a.isBody());
  }
  EXPECT_EQ(bodiesBesidesTheWalls(), 0);
  // The walls are still there and the world still steps.
  // Without bounce: a bouncing ball would still be in the air.
  PhysicsCircle ball = dropCircle(world, 500, 700, 20, 1, 0);
  stepSeconds(world, 2);
  EXPECT_NEAR(ball.getPosition().y, 748, 1);
}

TEST_F(ShapeCopies, AliveShapesInAVectorEachRemoveTheirOwnBodyOnce) {
  std::vector<PhysicsRect> boxes;
  for (int i = 0; i < 20; ++i) {
    PhysicsRect box = boxAt(50.0f + 45.0f * static_cast<float>(i));
    box.alive = true;
    boxes.push_back(box);  // the local copy goes; the one in the vector keeps the body
  }
  EXPECT_EQ(bodiesBesidesTheWalls(), 20);
  const b2Body* third = boxes[3].getBody();
  boxes.erase(boxes.begin() + 3);
  EXPECT_EQ(bodiesBesidesTheWalls(), 19);
  for (const PhysicsRect& box : boxes) EXPECT_NE(box.getBody(), third);
  boxes.clear();
  EXPECT_EQ(bodiesBesidesTheWalls(), 0);
  stepSeconds(world, 0.5f);
}

TEST_F(ShapeCopies, WithoutAliveACopyKeepsTheBodyAndOnlyTheOneDestroyedIsDead) {
  std::vector<PhysicsCircle> circles;
  {
    const PhysicsCircle local = dropCircle(world, 300, 300, 20);
    circles.push_back(local);
  }
  EXPECT_EQ(bodiesBesidesTheWalls(), 1);
  ASSERT_TRUE(circles[0].isBody());

  // A copy marked alive over a body that other copies still see takes it when it goes, and
  // they see that at once.
  {
    PhysicsCircle owner = circles[0];
    owner.alive = true;
  }
  EXPECT_EQ(bodiesBesidesTheWalls(), 0);
  EXPECT_EQ(circles[0].getBody(), nullptr);
  EXPECT_FALSE(circles[0].dead);
}

TEST_F(ShapeCopies, AssigningOverTheLastAliveCopyRemovesItsBody) {
  PhysicsRect a = boxAt(300);
  a.alive = true;
  const PhysicsRect b = boxAt(500);
  a = b;
  EXPECT_EQ(bodiesBesidesTheWalls(), 1);
  EXPECT_EQ(a.getBody(), b.getBody());
  EXPECT_FALSE(a.alive);
}

// A body destroyed behind the layer's back, or with its world, leaves every copy without it.
TEST_F(ShapeCopies, ABodyGoneThroughBoxTwoDOrWithTheWorldIsGoneForEveryCopy) {
  PhysicsRect a = boxAt(300);
  PhysicsRect b = a;
  world.getWorld()->DestroyBody(a.body);
  EXPECT_EQ(a.getBody(), nullptr);
  expectNoBody(b);

  PhysicsRect c = boxAt(300);
  c.alive = true;
  PhysicsRect d = c;
  world.init();
  EXPECT_EQ(c.getBody(), nullptr);
  expectNoBody(d);
  EXPECT_EQ(bodyCount(world), 0);

  auto own = std::make_unique<PhysicsWorld>();
  makeSandboxWorld(*own);
  PhysicsRect e;
  e.setPhysics(1, 0, 0);
  e.setup(*own, 300, 300, 40, 20);
  e.alive = true;
  own.reset();
  expectNoBody(e);
}

}  // namespace
