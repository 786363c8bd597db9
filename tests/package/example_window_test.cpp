// The example, built against the installed package, in a real window on its own X server.
#include <gtest/gtest.h>

#include <algorithm>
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

// Newton's cradle: five steel-blue balls of radius 30 hang at y 360, their centres 60.1 px
// apart from x 391.8 to 632.2.
constexpr Rgb STEEL{120, 160, 220};

TEST(InstalledExample, TheCradlePassesASwingOnToItsLastBall) {
  SandboxSession session(BALLPIT_NEWTONS_CRADLE_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Newton's cradle");
  const auto atRest = boundsOf(session.firstFrame(), STEEL);
  ASSERT_TRUE(atRest.has_value()) << "no ball drawn";
  EXPECT_NEAR(atRest->left, 362, 2);
  EXPECT_NEAR(atRest->right, 662, 2);
  EXPECT_NEAR(atRest->bottom, 390, 2);

  // The first ball, raised to the left on its rod, 70 degrees from hanging.
  ASSERT_EQ(session.x().xdotool({"mousemove", "392", "360", "mousedown", "1", "mousemove", "320",
                                 "340", "mousemove", "240", "300", "mousemove", "200", "240"}),
            "exit status 0");
  const auto raised = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto balls = boundsOf(image, STEEL);
    return balls && balls->left < 220 && balls->top < 250;
  });
  ASSERT_TRUE(raised.has_value()) << "the first ball did not follow the pointer";
  EXPECT_NEAR(boundsOf(*raised, STEEL)->right, 662, 2) << "the other balls stay put";

  // Let go: it swings down into the row, and the last ball flies out to the right while the
  // first stands again where it hung.
  ASSERT_EQ(session.x().xdotool({"mouseup", "1"}), "exit status 0");
  const auto passed = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto balls = boundsOf(image, STEEL);
    return balls && balls->right > 662 + 60;
  });
  ASSERT_TRUE(passed.has_value()) << "the last ball never swung out";
  EXPECT_GE(boundsOf(*passed, STEEL)->left, 362 - 20) << "the whole row swung, not its end";
  session.expectEscapeEndsItSilently();
}

// The hill car: a red chassis (paler while it sleeps) and orange posts every 256 px of the
// hills, numbered.
bool isChassis(Rgb pixel) {
  return pixel.r >= 215 && pixel.g <= 125 && pixel.b >= 55 && pixel.b <= 140;
}
constexpr Rgb POST{255, 150, 0};

// The posts' poles, left to right (their numbers are smaller blobs).
std::vector<Blob> postsIn(const Image& image) {
  std::vector<Blob> posts;
  for (const Blob& blob : blobsOf(image, [](Rgb pixel) { return pixel == POST; })) {
    if (blob.pixels >= 300) posts.push_back(blob);
  }
  std::sort(posts.begin(), posts.end(),
            [](const Blob& a, const Blob& b) { return a.box.left < b.box.left; });
  return posts;
}

TEST(InstalledExample, TheHillCarDrivesRightOnTheRightArrowAndTheViewFollows) {
  SandboxSession session(BALLPIT_HILL_CAR_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Hill car");
  // The car comes down onto its wheels, its chassis centred on x 150; the first post
  // stands at x 256, the view at the hills' left end.
  const auto standing = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto car = boundsOf(image, isChassis);
    return car && std::abs((car->left + car->right + 1) / 2.0 - 150) <= 4;
  });
  ASSERT_TRUE(standing.has_value()) << "no car at x 150";
  const std::vector<Blob> postsBefore = postsIn(*standing);
  ASSERT_FALSE(postsBefore.empty());
  EXPECT_NEAR(postsBefore.front().centreX(), 256, 1);

  ASSERT_EQ(session.x().xdotool({"keydown", "Right"}), "exit status 0");
  // The car drives to the right across the window until the view follows it, 400 px in.
  const auto drove = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto car = boundsOf(image, isChassis);
    return car && (car->left + car->right + 1) / 2.0 > 350;
  });
  EXPECT_TRUE(drove.has_value()) << "the car did not drive right";
  const auto followed = waitForImage(session.display(), session.window(), [](const Image& image) {
    const std::vector<Blob> posts = postsIn(image);
    return !posts.empty() && posts.front().centreX() < 256 - 100;
  });
  EXPECT_TRUE(followed.has_value()) << "the view did not follow the car";
  ASSERT_EQ(session.x().xdotool({"keyup", "Right"}), "exit status 0");

  // Released, the motors brake: the posts soon stand still for half a second.
  std::optional<double> last;
  auto since = std::chrono::steady_clock::now();
  const auto stopped = waitForImage(session.display(), session.window(), [&](const Image& image) {
    const std::vector<Blob> posts = postsIn(image);
    const auto now = std::chrono::steady_clock::now();
    if (posts.empty() || !last || std::abs(posts.front().centreX() - *last) > 0.5) {
      last = posts.empty() ? std::nullopt : std::optional(posts.front().centreX());
      since = now;
      return false;
    }
    return now - since >= 500ms;
  });
  EXPECT_TRUE(stopped.has_value()) << "the car did not stop once the key was up";
  session.expectEscapeEndsItSilently();
}

// Plinko's balls are orange; the score is the white line at (20, 50).
constexpr Rgb PLINKO_BALL{255, 120, 30};
constexpr PixelBox SCORE{20, 38, 160, 53};

bool sameScoreLine(const Image& a, const Image& b) {
  for (int y = SCORE.top; y <= SCORE.bottom; ++y) {
    for (int x = SCORE.left; x <= SCORE.right; ++x) {
      if ((a.at(x, y) == WHITE) != (b.at(x, y) == WHITE)) return false;
    }
  }
  return true;
}

TEST(InstalledExample, PlinkoScoresABallDroppedByAClickAndTakesItAway) {
  SandboxSession session(BALLPIT_PLINKO_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Plinko");
  const Image first = session.firstFrame();
  const auto line = boundsOf(first, WHITE);
  EXPECT_TRUE(line && line->bottom >= SCORE.top) << "no score line";
  EXPECT_FALSE(boundsOf(first, PLINKO_BALL).has_value()) << "a ball before any click";

  ASSERT_EQ(session.x().xdotool({"mousemove", "500", "200", "click", "1"}), "exit status 0");
  // It appears at the top at the pointer's x, falls through the pegs into a bin and scores.
  const auto dropped = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto ball = boundsOf(image, PLINKO_BALL);
    return ball && std::abs((ball->left + ball->right + 1) / 2.0 - 500) <= 3 && ball->top < 160;
  });
  EXPECT_TRUE(dropped.has_value()) << "no ball at the top under the pointer";
  const auto scored = waitForImage(session.display(), session.window(), [&](const Image& image) {
    return !sameScoreLine(first, image);
  });
  ASSERT_TRUE(scored.has_value()) << "the score line never changed";
  // Scored, the ball is taken away.
  const auto gone = waitForImage(session.display(), session.window(), [](const Image& image) {
    return !boundsOf(image, PLINKO_BALL).has_value();
  });
  EXPECT_TRUE(gone.has_value()) << "the scored ball stayed";
  session.expectEscapeEndsItSilently();
}

// The wrecking ball is cyan; the blocks are stone until a hard hit reddens them.
constexpr Rgb WRECKING_BALL{60, 200, 240};
bool isReddened(Rgb pixel) { return pixel.r >= 200 && pixel.g < 150 && pixel.b < 150; }

TEST(InstalledExample, TheWreckingBallSwungIntoTheTowerReddensABlock) {
  SandboxSession session(BALLPIT_WRECKING_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Wrecking ball");
  // The ball hangs still under its anchor at (460, 180), 440 px down.
  const auto hanging = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto ball = boundsOf(image, WRECKING_BALL);
    return ball && std::abs((ball->left + ball->right + 1) / 2.0 - 460) <= 2 &&
           std::abs((ball->top + ball->bottom + 1) / 2.0 - 620) <= 2;
  });
  ASSERT_TRUE(hanging.has_value()) << "no ball hanging at (460, 620)";
  EXPECT_FALSE(boundsOf(*hanging, isReddened).has_value()) << "standing blocks reddened";

  // Dragged far to the left and up, then let go.
  ASSERT_EQ(session.x().xdotool({"mousemove", "460", "620", "mousedown", "1", "mousemove", "300",
                                 "560", "mousemove", "160", "440", "mousemove", "110", "380"}),
            "exit status 0");
  const auto held = waitForImage(session.display(), session.window(), [](const Image& image) {
    const auto ball = boundsOf(image, WRECKING_BALL);
    return ball && (ball->left + ball->right + 1) / 2.0 < 140;
  });
  ASSERT_TRUE(held.has_value()) << "the ball did not follow the pointer";
  ASSERT_EQ(session.x().xdotool({"mouseup", "1"}), "exit status 0");
  const auto struck = waitForImage(session.display(), session.window(), [](const Image& image) {
    for (const Blob& blob : blobsOf(image, isReddened)) {
      if (blob.pixels >= 200) return true;
    }
    return false;
  });
  EXPECT_TRUE(struck.has_value()) << "no block reddened";
  session.expectEscapeEndsItSilently();
}

// The crates' boards, in the crate picture's own colour: drawn in white they keep it exactly,
// the picture sampled nearest at every zoom.
constexpr Rgb CRATE_BOARD{176, 122, 64};

// The pyramid's box once it has stood still for three captures in a row.
std::optional<PixelBox> settledPyramid(SandboxSession& session) {
  std::optional<PixelBox> last;
  int still = 0;
  const auto settled = waitForImage(session.display(), session.window(), [&](const Image& image) {
    const auto box = boundsOf(image, CRATE_BOARD);
    const bool same = box && last && box->left == last->left && box->right == last->right &&
                      box->top == last->top && box->bottom == last->bottom;
    still = same ? still + 1 : 0;
    last = box;
    return still >= 3;
  });
  if (!settled) return std::nullopt;
  return last;
}

TEST(InstalledExample, TheCratesZoomAboutThePointerPanWithADragAndCentreTheirScore) {
  SandboxSession session(BALLPIT_CRATES_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  EXPECT_EQ(windowTitle(session.display(), session.window()), "Crates");
  const auto before = settledPyramid(session);
  ASSERT_TRUE(before.has_value()) << "no crates, or they never stood still";

  // "SCORE 0" at size 3, centred: its white pixels in the band below the instructions.
  const auto first = capture(session.display(), session.window(), PixelBox{0, 50, 1023, 110});
  ASSERT_TRUE(first.has_value());
  const auto score = boundsOf(*first, WHITE);
  ASSERT_TRUE(score.has_value()) << "no score";
  EXPECT_NEAR((score->left + score->right + 1) / 2.0, 512, 1.5) << "the score is not centred";
  EXPECT_GE(score->bottom - score->top + 1, 3 * 9) << "not drawn at size 3";

  // Two notches of the wheel at (300, 500) zoom by 1.25 squared about that point.
  constexpr double ZOOM = 1.5625;
  ASSERT_EQ(session.x().xdotool({"mousemove", "300", "500", "click", "4", "click", "4"}),
            "exit status 0");
  const auto expected = [&](int x, int pointer) { return pointer + ZOOM * (x - pointer); };
  const auto zoomed = waitForImage(session.display(), session.window(), [&](const Image& image) {
    const auto box = boundsOf(image, CRATE_BOARD);
    return box && std::abs(box->left - expected(before->left, 300)) <= 3 &&
           std::abs(box->right + 1 - expected(before->right + 1, 300)) <= 3 &&
           std::abs(box->top - expected(before->top, 500)) <= 3;
  });
  ASSERT_TRUE(zoomed.has_value()) << "the pyramid did not grow about the pointer";
  const PixelBox large = *boundsOf(*zoomed, CRATE_BOARD);

  // A drag through empty sky moves the world with the pointer.
  ASSERT_EQ(session.x().xdotool({"mousemove", "700", "150", "mousedown", "1", "mousemove", "650",
                                 "170", "mousemove", "600", "190", "mouseup", "1"}),
            "exit status 0");
  const auto panned = waitForImage(session.display(), session.window(), [&](const Image& image) {
    const auto box = boundsOf(image, CRATE_BOARD);
    return box && std::abs(box->left - (large.left - 100)) <= 2 &&
           std::abs(box->top - (large.top + 40)) <= 2;
  });
  EXPECT_TRUE(panned.has_value()) << "the drag did not pan the view by (-100, 40)";
  session.expectEscapeEndsItSilently();
}

}  // namespace
