// What the sandbox does with input that makes little sense: releases far outside the window,
// keys that mean nothing, windows of extreme sizes. The real window's resizes are in
// tests/sandbox/window_test.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <string>

#include "param_names.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/key_codes.h"
#include "sandbox_driver.h"

namespace {

using testsupport::ViewSize;

using reliability::Event;
using reliability::SandboxDriver;
using Kind = Event::Kind;

struct FarPoint {
  const char* name;
  int x;
  int y;
};

std::ostream& operator<<(std::ostream& out, const FarPoint& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

class FarRelease : public testing::TestWithParam<FarPoint> {};

// Away from the walls nothing stops a circle: in n steps of dt it falls g dt² n (n + 1) / 2
// (Box2D integrates the velocity first) and reaches g dt n. Far from the origin a float
// position moves only in steps of its own spacing, so the fall is exact to that spacing.
TEST_P(FarRelease, AddsACircleThatFallsFreely) {
  const auto [name, x, y] = GetParam();
  SandboxDriver driver;
  driver.showFirstFrames();
  driver.apply({Kind::MouseReleased, x, y, 2});
  ASSERT_EQ(driver.problems(), "");
  ASSERT_EQ(driver.app().circles.size(), 1u);
  const b2Body& body = *driver.app().circles[0].body;
  const b2Vec2 start = body.GetPosition();
  EXPECT_EQ(start, b2Vec2(pixelsToMetres(static_cast<float>(x)),
                          pixelsToMetres(static_cast<float>(y))));

  const int steps = 30;
  for (int i = 0; i < steps; ++i) {
    driver.apply({Kind::Frame});
    ASSERT_EQ(driver.problems(), "") << "frame " << i;
  }
  const float dt = 1.0f / 30.0f;
  const float fall = 10 * dt * dt * steps * (steps + 1) / 2;
  const float spacing = std::nextafter(std::abs(start.y), INFINITY) - std::abs(start.y);
  EXPECT_EQ(body.GetPosition().x, start.x);
  EXPECT_NEAR(body.GetPosition().y - start.y, fall, spacing + 1e-3f);
  EXPECT_NEAR(body.GetLinearVelocity().y, 10 * dt * steps, 1e-3f);
  EXPECT_TRUE(body.IsAwake());
}

INSTANTIATE_TEST_SUITE_P(
    Points, FarRelease,
    testing::Values(FarPoint{"AboveLeft", -3000, -2000}, FarPoint{"BelowRight", 50000, 40000},
                    FarPoint{"FarLeft", -32768, 384}, FarPoint{"Lowest", INT_MIN, INT_MAX},
                    FarPoint{"Highest", INT_MAX, INT_MIN}),
    testsupport::ByName());

// Escape is left out: its press ends the program.
bool meaningful(int key) {
  return key == platform::KEY_ESC || key == platform::KEY_BACKSPACE || key == platform::KEY_LEFT ||
         key == platform::KEY_UP || key == platform::KEY_RIGHT || key == platform::KEY_DOWN;
}

TEST(MeaninglessKey, EveryOtherCodeFrom0To511ChangesNothing) {
  SandboxDriver driver;
  driver.showFirstFrames();
  for (int x : {100, 400, 700}) driver.apply({Kind::MouseReleased, x, 200, 0});
  for (int i = 0; i < 10; ++i) driver.apply({Kind::Frame});
  SandboxApp& app = driver.app();
  b2World& world = *app.box2d.getWorld();
  const b2Vec2 gravity = world.GetGravity();
  std::vector<b2Body*> bodies;
  std::vector<b2Vec2> positions;
  for (const PhysicsCircle& c : app.circles) {
    bodies.push_back(c.body);
    positions.push_back(c.body->GetPosition());
  }

  int ignored = 0;
  for (int key = 0; key < 512; ++key) {
    if (meaningful(key)) continue;
    driver.apply({Kind::KeyPressed, 0, 0, key});
    driver.apply({Kind::KeyReleased, 0, 0, key});
    ++ignored;
  }
  EXPECT_EQ(ignored, 506);
  EXPECT_EQ(driver.problems(), "");
  EXPECT_EQ(world.GetGravity(), gravity);
  ASSERT_EQ(app.circles.size(), bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(app.circles[i].body, bodies[i]);
    EXPECT_EQ(app.circles[i].body->GetPosition(), positions[i]);
  }
}

class ExtremeView : public testing::TestWithParam<ViewSize> {};

// The driver checks after each frame that the line lies 20 pixels above the bottom.
TEST_P(ExtremeView, KeepsTheLineAboveTheBottomAndTheCirclesInTheWorld) {
  SandboxDriver driver;
  driver.showFirstFrames();
  driver.apply({Kind::MouseReleased, 500, 300, 0});
  driver.apply({Kind::Resized, GetParam().width, GetParam().height});
  driver.apply({Kind::MouseReleased, GetParam().width + 50, GetParam().height + 50, 1});
  for (int i = 0; i < 5; ++i) {
    driver.apply({Kind::Frame});
    ASSERT_EQ(driver.problems(), "") << "frame " << i;
  }
  EXPECT_EQ(driver.app().circles.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExtremeView,
                         testing::Values(ViewSize{0, 0}, ViewSize{1, 1}, ViewSize{200, 100},
                                         ViewSize{32767, 32767}),
                         testsupport::viewSizeName);

}  // namespace
