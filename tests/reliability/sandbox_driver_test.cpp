// The event format and the driver's checks: each check must catch what it is there to catch.
#include "sandbox_driver.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "ballpit/platform/key_codes.h"
#include "ballpit/platform/log.h"

namespace {

using reliability::Event;
using reliability::SandboxDriver;
using Kind = Event::Kind;

TEST(EventFormat, EveryKindSurvivesTheRoundTripAndACutEventIsDropped) {
  // The values sit at the edges of the format: INT_MIN and INT_MAX need the 32-bit release, -32768
  // and 32767 just fit 16 bits, and 7, 511 and 32767 are the largest button, key code and width
  // that the modulo leaves unchanged.
  const std::vector<Event> events = {
      {Kind::MouseReleased, 12, -7, 2},          {Kind::MouseReleased, INT_MIN, INT_MAX, 7},
      {Kind::MousePressed, -32768, 32767, 1},    {Kind::MouseMoved, 5, 6, 0},
      {Kind::MouseMoved, -1, 900, 0},            {Kind::KeyPressed, 0, 0, 511},
      {Kind::KeyReleased, 0, 0, 127},            {Kind::Resized, 32767, 0, 0},
      {Kind::Frame, 0, 0, 0},
  };
  auto bytes = reliability::encodeEvents(events);
  EXPECT_EQ(reliability::decodeEvents(bytes), events);

  bytes.pop_back();  // the frame
  bytes.pop_back();  // half of the resize
  // The resize has lost one of its four payload bytes, so it is dropped whole and the seven events
  // before it remain.
  EXPECT_EQ(reliability::decodeEvents(bytes),
            std::vector<Event>(events.begin(), events.end() - 2));
}

TEST(EventFormat, OneOpByteCanStandForUpToEightFrames) {
  // The ops are 7, 63 and 71; the last has op / 8 == 8, which wraps to 0 and so means one frame
  // again.
  const std::vector<std::uint8_t> bytes = {7, 7 + 8 * 7, 7 + 8 * 8};
  EXPECT_EQ(reliability::decodeEvents(bytes).size(), 1u + 8u + 1u);
}

class DriverChecks : public testing::Test {
 protected:
  void addCircles() {
    driver.showFirstFrames();
    for (int x : {200, 500, 800}) driver.apply({Kind::MouseReleased, x, 300, 0});
    driver.apply({Kind::Frame});
    // A fatal assertion here leaves only this helper, not the test that called it. It sets the
    // sound starting point: three circles and no problems.
    ASSERT_EQ(driver.problems(), "");
  }
  SandboxDriver driver;
};

TEST_F(DriverChecks, ABodyGoneBehindTheAppsBackIsCaught) {
  addCircles();
  b2Body* body = driver.app().circles[1].body;
  // The circle's entry still holds the old pointer. No frame is run before the entry is erased, so
  // the application never steps with it.
  driver.app().box2d.getWorld()->DestroyBody(body);
  EXPECT_NE(driver.problems().find("a circle's body is not in the world"), std::string::npos);
  // Two circle bodies and the walls are left, where three circles call for four bodies.
  EXPECT_NE(driver.problems().find("3 bodies for 3 circles"), std::string::npos);
  driver.app().circles.erase(driver.app().circles.begin() + 1);
  EXPECT_EQ(driver.problems(), "");
}

TEST_F(DriverChecks, TwoCirclesOnOneBodyAreCaught) {
  addCircles();
  // The copy carries the same body pointer. The count is now wrong as well, four bodies for four
  // circles, so the test searches for its message instead of comparing the whole text.
  driver.app().circles.push_back(driver.app().circles.front());
  EXPECT_NE(driver.problems().find("two circles share a body"), std::string::npos);
  driver.app().circles.pop_back();
  EXPECT_EQ(driver.problems(), "");
}

TEST_F(DriverChecks, ABodyNobodyKnowsOfIsCaught) {
  addCircles();
  b2BodyDef def;
  driver.app().box2d.getWorld()->CreateBody(&def);
  // Three circles, the walls and the stray body. No circle refers to the stray, so only the count
  // gives it away.
  EXPECT_NE(driver.problems().find("5 bodies for 3 circles"), std::string::npos);
}

TEST_F(DriverChecks, ABodyThatIsNotFiniteIsCaught) {
  addCircles();
  // Checked without running a frame, so the position is still finite and it is the velocity that
  // must be noticed.
  driver.app().circles[0].body->SetLinearVelocity({0, std::numeric_limits<float>::infinity()});
  EXPECT_NE(driver.problems().find("is not finite"), std::string::npos);
}

// The fuzz target and the soak go through the shipped rules, so these hold for them too.
TEST(DriverInput, ClicksReachTheAppOnlyAfterTheFirstFramesPoll) {
  SandboxDriver driver;
  driver.apply({Kind::MouseReleased, 200, 300, 0});
  driver.apply({Kind::Frame});
  driver.apply({Kind::MouseReleased, 300, 300, 0});
  // Neither the click before the first frame nor the one between the first and second was heard.
  EXPECT_TRUE(driver.app().circles.empty());
  driver.apply({Kind::Frame});
  driver.apply({Kind::MouseReleased, 400, 300, 0});
  // The circle is there without another frame, because a release reaches the application as soon
  // as it is applied.
  EXPECT_EQ(driver.app().circles.size(), 1u);
}

TEST(DriverInput, EscapeEndsTheLoopAfterItsPoll) {
  SandboxDriver driver;
  driver.showFirstFrames();
  driver.apply({Kind::KeyPressed, 0, 0, platform::KEY_ESC});
  // Comes after Escape but before the next pass, so it shows that input stops at the key press
  // itself.
  driver.apply({Kind::MouseReleased, 400, 300, 0});
  driver.apply({Kind::Frame});
  EXPECT_TRUE(driver.app().circles.empty());
  EXPECT_EQ(driver.framesDrawn(), 2u);
  EXPECT_EQ(driver.problems(), "");
}

TEST_F(DriverChecks, AnUnchangedFramePresentedForNoReasonIsCaught) {
  driver.showFirstFrames();
  ASSERT_EQ(driver.problems(), "");
  // With the gate off every frame goes through. The first frame has already used up the initial
  // forced_, so nothing excuses this one.
  driver.gate().setEnabled(false);
  driver.apply({Kind::Frame});
  EXPECT_NE(driver.problems().find("an unchanged frame was presented"), std::string::npos);
}

TEST(DriverFrames, OnlyFramesThatChangeThePictureOrAreForcedArePresented) {
  SandboxDriver driver;
  driver.showFirstFrames();
  for (int i = 0; i < 5; ++i) driver.apply({Kind::Frame});
  EXPECT_EQ(driver.framesDrawn(), 7u);
  EXPECT_EQ(driver.framesPresented(), 1u) << "the empty window is the same every frame";

  driver.apply({Kind::MouseReleased, 500, 300, 0});
  for (int i = 0; i < 5; ++i) driver.apply({Kind::Frame});
  // One frame from the empty window and five with the falling circle.
  EXPECT_EQ(driver.framesPresented(), 6u) << "a falling circle changes every frame";

  driver.apply({Kind::KeyReleased, 0, 0, platform::KEY_BACKSPACE});
  driver.apply({Kind::Frame});
  driver.apply({Kind::Frame});
  EXPECT_EQ(driver.framesPresented(), 7u) << "the empty window once more, then held back";

  // The same size again: the same picture, but a resize always redraws.
  driver.apply({Kind::Resized, 1024, 768, 0});
  driver.apply({Kind::Frame});
  // The picture matches the last one presented, so only the forced_ set by the resize keeps
  // problems() quiet about it.
  EXPECT_EQ(driver.framesPresented(), 8u);
  EXPECT_EQ(driver.problems(), "");
}

TEST_F(DriverChecks, AnythingPrintedIsCaught) {
  platform::log(platform::LogLevel::Warning, "careful");
  // No frame has been drawn, so there is no frame verdict in the result and the whole text can be
  // compared.
  EXPECT_EQ(driver.problems(), "printed: ballpit: WARNING: careful\n");
}

}  // namespace
