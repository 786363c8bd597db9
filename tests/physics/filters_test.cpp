// Which shapes collide: categories, masks and groups, set before a shape's setup or on its
// body afterwards, with the ghost that passes through the walls and a team that passes
// through itself.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "param_names.h"
#include "physics_support.h"

namespace {

using namespace testsupport;

/// A shape's filter as the three setters give it; a new shape's by default.
struct Filter {
  // Sixteen category bits. A shape is hit only if the other's mask holds at least one of them, so
  // a category of 0 matches no mask, not even 0xFFFF.
  std::uint16_t categories = 0x0001;
  std::uint16_t collidesWith = 0xFFFF;
  // Group 0 means no group: the categories and masks decide alone.
  std::int16_t group = 0;

  // Works on a shape with or without a body; the test below relies on both.
  void applyTo(PhysicsShape& shape) const {
    shape.setCategories(categories);
    shape.setCollidesWith(collidesWith);
    shape.setGroup(group);
  }
};

struct FilterCase {
  const char* name;
  Filter floor;
  Filter ball;
  bool collide;
};

// Box2D's rule: two shapes with the same non-zero group collide if it is positive and pass if it
// is negative, whatever their masks. Otherwise each mask must hold a category of the other, so one
// refusal is enough. With a floor of category 0x0002 and a ball mask of 0xFFFD, 0xFFFD & 0x0002 is
// 0 and they pass, though the floor's mask of 0xFFFF accepts the ball.
const FilterCase CASES[] = {
    {"Defaults", {}, {}, true},
    {"MaskMeetsTheOthersCategory", {0x0002, 0x0004, 0}, {0x0004, 0x0002, 0}, true},
    {"BallsMaskWithoutTheFloorsCategory", {0x0002, 0xFFFF, 0}, {0x0001, 0xFFFD, 0}, false},
    {"FloorsMaskWithoutTheBallsCategory", {0x0001, 0xFFFB, 0}, {0x0004, 0xFFFF, 0}, false},
    {"MaskOfNothing", {}, {0x0001, 0x0000, 0}, false},
    {"CategoryOfNothing", {}, {0x0000, 0xFFFF, 0}, false},
    {"OnePositiveGroupCollidesWhateverTheMasks", {0x0001, 0x0000, 3}, {0x0001, 0x0000, 3}, true},
    {"OneNegativeGroupNeverCollides", {0x0001, 0xFFFF, -2}, {0x0001, 0xFFFF, -2}, false},
    {"DifferentNegativeGroupsGoByTheMasks", {0x0001, 0xFFFF, -1}, {0x0001, 0xFFFF, -2}, true},
    {"DifferentPositiveGroupsGoByTheMasks", {0x0001, 0xFFFF, 1}, {0x0001, 0x0000, 2}, false},
    {"AGroupAndNoGroupGoByTheMasks", {0x0001, 0xFFFF, -1}, {}, true},
};

class Filtering : public testing::TestWithParam<FilterCase> {};

TEST_P(Filtering, ABallDroppedOnAFloorRestsOnItOnlyWhenTheyCollide) {
  const FilterCase& c = GetParam();
  // Each pass builds its own world and shapes, so the filter set before setup and the one set on
  // the bodies are tested apart.
  for (const bool afterSetup : {false, true}) {
    SCOPED_TRACE(afterSetup ? "set on the bodies" : "set before setup");
    PhysicsWorld world;
    makeWorld(world, 0, 10);
    PhysicsRect floor;
    floor.setPhysics(0, 0, 0.5f);
    PhysicsCircle ball;
    ball.setPhysics(1, 0, 0.5f);
    if (!afterSetup) {
      c.floor.applyTo(floor);
      c.ball.applyTo(ball);
    }
    floor.setup(world, 500, 600, 400, 40);
    ball.setup(world.getWorld(), 500, 500, 20);
    // No step has run yet, so the ball is still clear of the floor when its body gets the filter.
    if (afterSetup) {
      c.floor.applyTo(floor);
      c.ball.applyTo(ball);
    }
    stepSeconds(world, 2);
    if (c.collide) {
      // The floor's top is at 600 - 40 / 2 = 580, and a ball of radius 20 rests with its centre at
      // 560.
      EXPECT_NEAR(ball.getPosition().y, 560, 1) << "the ball does not rest on the floor";
    } else {
      EXPECT_GT(ball.getPosition().y, 700) << "the ball does not fall through the floor";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, Filtering, testing::ValuesIn(CASES), ByName());

constexpr std::uint16_t WALL_CATEGORY = 0x0001;
constexpr std::uint16_t GHOST_FLOOR = 0x0002;

TEST(Ghost, PassesThroughTheWallsAndLandsOnAFloorOfItsOwn) {
  PhysicsWorld world;
  makeSandboxWorld(world);
  PhysicsRect ledge;
  ledge.setPhysics(0, 0, 0.5f);
  ledge.setCategories(GHOST_FLOOR);
  ledge.setup(world, 200, 400, 200, 20);

  // Dropped onto the ledge, and thrown at the right wall and at the floor.
  std::vector<PhysicsCircle> ghosts;
  for (const float x : {200.0f, 900.0f, 600.0f}) {
    ghosts.push_back(dropCircle(world, x, 300, 15, 1, 0));
    // `~` works on an int and gives -2; the cast brings it back to 0xFFFE. That mask also leaves
    // out the default category, so ghosts pass through each other and through the plain ball too.
    ghosts.back().setCollidesWith(static_cast<std::uint16_t>(~WALL_CATEGORY));
  }
  ghosts[1].setVelocity(20, 0);
  // The control: same start and same velocity as the second ghost, so only the filter can explain
  // where they end up.
  PhysicsCircle ball = dropCircle(world, 900, 300, 15, 1, 0);
  ball.setVelocity(20, 0);
  stepSeconds(world, 2);

  // The ledge's top is at 400 - 10 = 390, less the radius of 15.
  EXPECT_NEAR(ghosts[0].getPosition().y, 375, 1) << "not on the ledge";
  EXPECT_GT(ghosts[1].getPosition().x, 1024) << "held by the right wall";
  EXPECT_GT(ghosts[2].getPosition().y, 768) << "held by the floor";
  EXPECT_LT(ball.getPosition().x, 1024) << "a ball of the default filter left the walls";
}

TEST(Team, ShapesOfOneNegativeGroupPassThroughEachOtherAndHitTheRest) {
  constexpr std::int16_t TEAM = -1;
  PhysicsWorld world;
  makeSandboxWorld(world);
  // A teammate resting on the floor, another dropped on it, and a stranger dropped on a third.
  PhysicsCircle lying = dropCircle(world, 300, 740, 28, 1, 0);
  PhysicsCircle falling = dropCircle(world, 300, 600, 20, 1, 0);
  PhysicsCircle other = dropCircle(world, 700, 740, 28, 1, 0);
  PhysicsCircle stranger = dropCircle(world, 700, 600, 20, 1, 0);
  // `stranger` is left out and keeps group 0, so against `other` the default masks decide and they
  // collide.
  for (PhysicsCircle* member : {&lying, &falling, &other}) member->setGroup(TEAM);
  stepSeconds(world, 2);

  // On the floor at 768 the centre is at 768 - 20 = 748, overlapping the teammate. Held up by it,
  // the ball would be near 740 - 28 - 20 = 692, where the stranger ends.
  EXPECT_NEAR(falling.getPosition().y, 748, 1) << "a teammate held it";
  EXPECT_NEAR(lying.getPosition().y, 740, 1);
  EXPECT_LT(stranger.getPosition().y, 700) << "the team let a stranger through";
}

TEST(FilterChanges, TakeAtTheNextStepOnABodyAsleep) {
  PhysicsWorld world;
  makeWorld(world, 0, 0);
  PhysicsRect block;
  block.setPhysics(0, 0, 0.5f);
  block.setup(world, 500, 500, 100, 100);
  // Asleep inside the block, with which it does not collide.
  PhysicsCircle ball = dropCircle(world, 530, 500, 20, 1, 0);
  // Set before the first step, or the solver would push the ball out of the block instead of
  // letting it fall asleep there.
  ball.setCollidesWith(0);
  stepSeconds(world, 2);
  ASSERT_TRUE(ball.isSleeping());

  int touches = 0;
  // Subscribed once the ball sleeps, so the count covers only what the new mask brings.
  ball.events().touchStartEvents.subscribe([&](const void*, PhysicsTouch&) { ++touches; });
  ball.setCollidesWith(0xFFFF);
  stepSeconds(world, 1);
  EXPECT_EQ(touches, 1);
  // The block's right face is at x 550, the nearest to a centre at 530, so the ball leaves that
  // way.
  EXPECT_GT(ball.getPosition().x, 550) << "not pushed out of the block";
}

TEST(FilterChanges, ATrapdoorThatStopsCollidingDropsTheBallsAsleepOnIt) {
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  PhysicsRect trapdoor;
  trapdoor.setPhysics(0, 0, 0.5f);
  trapdoor.setup(world, 500, 600, 400, 40);
  std::vector<PhysicsCircle> balls;
  for (const float x : {400.0f, 500.0f, 600.0f})
    balls.push_back(dropCircle(world, x, 560, 20, 1, 0));
  stepSeconds(world, 3);
  for (const PhysicsCircle& ball : balls) ASSERT_TRUE(ball.isSleeping());

  // The change is on the static trapdoor, yet the balls must wake: a sleeping body feels no
  // gravity and would hang in the air.
  trapdoor.setCollidesWith(0);
  stepSeconds(world, 1);
  // The trapdoor's underside is at 600 + 20 = 620.
  for (const PhysicsCircle& ball : balls) EXPECT_GT(ball.getPosition().y, 620);
}

}  // namespace
