// The example, built against the installed package, in a real window on its own X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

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

// The drag toy's boxes: orange, or orange under the white overlay of a sleeping shape.
constexpr Rgb BOX{240, 150, 40};
constexpr Rgb RESTING_BOX{246, 191, 124};
bool isBox(Rgb pixel) { return pixel == BOX || pixel == RESTING_BOX; }

// The box whose centre is nearest (x, y) within `reach` pixels, if any.
std::optional<Blob> boxNear(const Image& image, double x, double y, double reach) {
  std::optional<Blob> nearest;
  double best = reach;
  for (const Blob& blob : blobsOf(image, isBox)) {
    if (blob.pixels < 200) continue;  // a box's sliver behind another shape
    const double d = std::hypot(blob.centreX() - x, blob.centreY() - y);
    if (d <= best) {
      best = d;
      nearest = blob;
    }
  }
  return nearest;
}

std::string px(double v) { return std::to_string(static_cast<int>(std::lround(v))); }

TEST(InstalledExample, TheDragToysBoxFollowsThePointerAndFallsWhenLetGo) {
  SandboxSession session(BALLPIT_DRAG_TOY_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Drag toy");
  // The second box drops flat onto the valley's floor, its centre at (400, 680).
  const auto landed = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto box = boxNear(image, 400, 680, 6);
    return box && box->box.bottom >= 697;
  });
  ASSERT_TRUE(landed.has_value()) << "the box did not come to the floor";
  const Blob box = *boxNear(*landed, 400, 680, 6);

  const double toX = box.centreX();
  const double toY = box.centreY() - 200;
  ASSERT_EQ(session.x().xdotool({"mousemove", px(box.centreX()), px(box.centreY()), "mousedown",
                                 "1", "mousemove", px(toX), px(toY)}),
            "exit status 0");
  const auto followed = waitForImage(
      session.display(), session.window(),
      [&](const Image& image) { return boxNear(image, toX, toY, 10).has_value(); }, 1s);
  EXPECT_TRUE(followed.has_value()) << "the box is not within 10 px of the pointer in 1 s";

  ASSERT_EQ(session.x().xdotool({"mouseup", "1"}), "exit status 0");
  const auto fell = waitForImage(session.display(), session.window(), [&](const Image& image) {
    return boxNear(image, toX, toY + 100, 60).has_value();
  });
  EXPECT_TRUE(fell.has_value()) << "the box did not fall once let go";
  session.expectEscapeEndsItSilently();
}

TEST(InstalledExample, TheChainBridgeCatchesABallDroppedOnIt) {
  SandboxSession session(BALLPIT_CHAIN_BRIDGE_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Chain bridge");
  ASSERT_EQ(session.x().xdotool({"mousemove", "512", "250", "click", "1"}), "exit status 0");
  // The deck is at y 420 between the posts; the ball, 18 px in radius, comes to rest on it,
  // far above the floor at 768.
  const auto caught = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto ball = boundsOf(image, isCircleColour);
    return ball && ball->bottom > 380 && ball->bottom < 470;
  });
  ASSERT_TRUE(caught.has_value()) << "no ball on the bridge";
  // Then it stays there, within two pixels, for half a second.
  std::optional<PixelBox> last;
  auto since = std::chrono::steady_clock::now();
  const auto still = waitForImage(session.display(), session.window(), [&](const Image& image) {
    const auto ball = boundsOf(image, isCircleColour);
    const auto now = std::chrono::steady_clock::now();
    if (!ball || !last || std::abs(ball->bottom - last->bottom) > 2 ||
        std::abs(ball->left - last->left) > 2) {
      last = ball;
      since = now;
      return false;
    }
    return now - since >= 500ms;
  });
  ASSERT_TRUE(still.has_value()) << "the ball never held still";
  EXPECT_LT(last->bottom, 470) << "it rests on the bridge, not on the floor";
  session.expectEscapeEndsItSilently();
}

}  // namespace
