// The example, built against the installed package, in a real window on its own X server.
#include <gtest/gtest.h>

#include <optional>

#include "circle_colours.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using namespace testsupport;

// PhysicsCircle paints awake circles green to cyan.
std::optional<PixelBox> circlesIn(const Image& image) { return boundsOf(image, isAwakeColour); }

TEST(InstalledExample, DropsItsRingOfCirclesAndQuitsOnEscape) {
  SandboxSession session(BALLPIT_EXAMPLE_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  const auto firstCircles = circlesIn(session.firstFrame());
  ASSERT_TRUE(firstCircles.has_value()) << "the first frame shows no circle";

  // The ring starts a third of the way down and falls under gravity: later frames show
  // the circles lower.
  const auto fallen = waitForImage(session.display(), session.window(), [&](const Image& image) {
    const auto circles = circlesIn(image);
    return circles && circles->bottom > firstCircles->bottom + 100;
  });
  EXPECT_TRUE(fallen.has_value()) << "the circles did not fall";

  EXPECT_EQ(session.x().xdotool({"key", "Escape"}), "exit status 0");
  session.expectEndedSilently();
}

}  // namespace
