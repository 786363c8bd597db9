// Circles in the real program's window: mouse releases drop them, arrow keys send them to the
// walls, backspace takes the newest away and resting piles turn paler. Real XTEST input, the X
// server's pixels, and every run ends with Escape, status 0 and nothing printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "param_names.h"
#include "process.h"
#include "sandbox_picture.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using namespace testsupport;

// The blue of (0, 255, blue) under white at alpha 100.
int paleBlue(int blue) { return static_cast<int>(std::lround(100 + blue * 155.0 / 255.0)); }

// Whether two colours are those of one circle, each awake or asleep.
bool sameCircleColour(Rgb a, Rgb b) {
  if (!isCircleColour(a) || !isCircleColour(b)) return false;
  if (isAwakeColour(a) && isAwakeColour(b)) return a.b == b.b;
  if (isPaleColour(a) && isPaleColour(b)) return std::abs(a.b - b.b) <= 1;
  const Rgb awake = isAwakeColour(a) ? a : b;
  const Rgb pale = isAwakeColour(a) ? b : a;
  return std::abs(paleBlue(awake.b) - pale.b) <= 1;
}

// Two touching discs of one colour make one blob. A whole disc is as high as it is wide, so a
// blob much higher than that is such a stack: it is parted at its narrowest row between the
// discs' middles, where they touch. The smallest disc is 40 pixels high.
std::vector<Blob> partStacks(const Image& image, const std::vector<Blob>& blobs) {
  std::vector<Blob> parted;
  for (const Blob& blob : blobs) {
    if (blob.height() - blob.width() <= 20) {
      parted.push_back(blob);
      continue;
    }
    const auto rowWidth = [&](int y) {
      int count = 0;
      for (int x = blob.box.left; x <= blob.box.right; ++x) count += image.at(x, y) == blob.colour;
      return count;
    };
    int neck = blob.box.top + 19;
    int neckWidth = rowWidth(neck);
    for (int y = neck + 1; y <= blob.box.bottom - 19; ++y) {
      if (const int width = rowWidth(y); width < neckWidth) {
        neck = y;
        neckWidth = width;
      }
    }
    for (const auto& [top, bottom] : {std::pair{blob.box.top, neck},
                                     std::pair{neck + 1, blob.box.bottom}}) {
      Blob part{blob.colour, 0, {blob.box.right, top, blob.box.left, bottom}};
      for (int y = top; y <= bottom; ++y) {
        for (int x = blob.box.left; x <= blob.box.right; ++x) {
          if (!(image.at(x, y) == blob.colour)) continue;
          ++part.pixels;
          part.box.left = std::min(part.box.left, x);
          part.box.right = std::max(part.box.right, x);
        }
      }
      parted.push_back(part);
    }
  }
  return parted;
}

// The one circle on the screen, if there is exactly one blob of circle colours.
std::optional<Blob> onlyCircle(const Image& image) {
  const auto blobs = circleBlobs(image);
  if (blobs.size() != 1) return std::nullopt;
  return blobs.front();
}

// How many pixels are neither black nor `allowed`, leaving out the instruction line's box.
int strayPixels(const Image& image, const std::function<bool(Rgb)>& allowed) {
  const PixelBox text = textBox(image.height);
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb pixel = image.at(x, y);
      if (!text.contains(x, y) && pixel != BLACK && !allowed(pixel)) ++count;
    }
  }
  return count;
}

enum class Wall { Left, Top, Right, Bottom };

std::ostream& operator<<(std::ostream& out, Wall wall) {
  constexpr const char* names[] = {"left", "top", "right", "bottom"};
  return out << names[static_cast<int>(wall)];
}

// Pixels between the blob and the window's edge along `wall`.
int gapTo(const Image& image, const Blob& blob, Wall wall) {
  switch (wall) {
    case Wall::Left: return blob.box.left;
    case Wall::Top: return blob.box.top;
    case Wall::Right: return image.width - 1 - blob.box.right;
    case Wall::Bottom: return image.height - 1 - blob.box.bottom;
  }
  return -1;
}

// The blob is a whole disc within a couple of pixels of the window's edge along `wall`.
bool againstWall(const Image& image, const Blob& blob, Wall wall) {
  return isWholeDisc(blob) && gapTo(image, blob, wall) <= 2;
}

// The blob whose middle is within a pixel of column `x`.
std::optional<Blob> circleAtColumn(const std::vector<Blob>& blobs, double x) {
  for (const Blob& blob : blobs) {
    if (std::abs(blob.centreX() - x) <= 1) return blob;
  }
  return std::nullopt;
}

std::string describe(const std::vector<Blob>& blobs) {
  std::string text = std::to_string(blobs.size()) + " blobs:";
  for (const Blob& blob : blobs) {
    text += " (" + std::to_string(blob.colour.r) + "," + std::to_string(blob.colour.g) + "," +
            std::to_string(blob.colour.b) + ") " + std::to_string(blob.width()) + "x" +
            std::to_string(blob.height()) + " at " + std::to_string(blob.box.left) + "," +
            std::to_string(blob.box.top) + ";";
  }
  return text;
}

struct Point {
  int x;
  int y;
};

class CirclesWindow : public testing::Test {
 protected:
  // Mouse releases count only once the first frame is drawn; the white line shows it is.
  void SetUp() override { ASSERT_TRUE(session.startFocused()); }

  void TearDown() override {
    if (session.window() != 0) session.expectEscapeEndsItSilently();
  }

  void xdotool(const std::vector<std::string>& args) {
    ASSERT_EQ(x.xdotool(args), "exit status 0") << "xdotool with " << args.front();
  }

  void click(Point at, int button = 1) {
    xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click",
             std::to_string(button)});
  }

  std::optional<Image> waitFor(const std::function<bool(const Image&)>& done,
                               std::chrono::milliseconds timeout = DEFAULT_TIMEOUT) {
    return waitForImage(x.display(), session.window(), done, timeout);
  }

  // Waits for the lone circle to touch `wall`, and gives it back. It bounces for a while and
  // then keeps hopping, at times by several pixels, so the wait is for the first capture that
  // catches it at the wall.
  std::optional<Blob> waitForOnlyCircleAgainst(Wall wall) {
    std::string last = "no capture";
    const auto image = waitFor([&](const Image& shot) {
      const auto blobs = circleBlobs(shot);
      last = describe(blobs);
      return blobs.size() == 1 && againstWall(shot, blobs.front(), wall);
    });
    if (!image) {
      ADD_FAILURE() << "the circle never came to the " << wall << " wall; last seen " << last;
      return std::nullopt;
    }
    return onlyCircle(*image);
  }

  SandboxSession session{BALLPIT_EXECUTABLE};
  const XServer& x = session.x();
};

// Each disc starts centred on the pointer. It falls at once and the first capture that shows
// it may come dozens of frames late, but across gravity it never moves and along gravity it
// never moves backwards: each row pins one coordinate to the pixel.
struct DropCase {
  const char* name;
  std::vector<std::string> keysBefore;
  Point at;
  bool gravityAlongY;
};

std::ostream& operator<<(std::ostream& out, const DropCase& drop) { return out << drop.name; }

class CirclesWindowDrop : public CirclesWindow, public testing::WithParamInterface<DropCase> {};

TEST_P(CirclesWindowDrop, LeftClickDropsAGreenToCyanDiscCentredOnThePointer) {
  const DropCase& drop = GetParam();
  if (!drop.keysBefore.empty()) {
    std::vector<std::string> args{"key"};
    args.insert(args.end(), drop.keysBefore.begin(), drop.keysBefore.end());
    xdotool(args);
  }
  click(drop.at);
  const auto image = waitFor([](const Image& shot) {
    return std::ranges::any_of(shot.pixels, isAwakeColour);
  });
  ASSERT_TRUE(image.has_value()) << "no disc appeared; the program: " << session.programState();

  const auto blobs = circleBlobs(*image);
  ASSERT_EQ(blobs.size(), 1u) << describe(blobs);
  const Blob& disc = blobs.front();
  EXPECT_TRUE(isAwakeColour(disc.colour)) << describe(blobs);
  EXPECT_TRUE(isWholeDisc(disc));
  EXPECT_EQ(strayPixels(*image, [&](Rgb pixel) { return pixel == disc.colour; }), 0)
      << "other colours beside the disc";
  EXPECT_EQ(countInsideOtherThan(*image, textBox(image->height), BLACK, WHITE), 0);
  if (drop.gravityAlongY) {
    EXPECT_NEAR(disc.centreX(), drop.at.x, 1.0);
    EXPECT_GE(disc.centreY(), drop.at.y - 1.0);
  } else {
    EXPECT_NEAR(disc.centreY(), drop.at.y, 1.0);
    EXPECT_LE(disc.centreX(), drop.at.x + 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gravity, CirclesWindowDrop,
    testing::Values(DropCase{"Down", {}, {900, 120}, true},
                    DropCase{"Left", {"Left"}, {900, 300}, false}),
    testsupport::ByName());

TEST_F(CirclesWindow, ADroppedCircleComesDownOntoTheFloor) {
  click({900, 450});
  const auto disc = waitForOnlyCircleAgainst(Wall::Bottom);
  ASSERT_TRUE(disc.has_value());
  // Nothing pushed it sideways on the way.
  EXPECT_NEAR(disc->centreX(), 900, 1.0);
}

// Each arrow key turns gravity towards its side: a circle dropped 121 pixels from that wall,
// where without the key it would fall somewhere else, comes to that wall.
struct WallCase {
  const char* name;
  std::vector<std::string> keys;  // the last is the one under test
  Point at;
  Wall wall;
};

std::ostream& operator<<(std::ostream& out, const WallCase& wall) { return out << wall.name; }

class CirclesWindowGravity : public CirclesWindow, public testing::WithParamInterface<WallCase> {
};

TEST_P(CirclesWindowGravity, AnArrowKeyTurnsGravityTowardsItsWall) {
  const WallCase& test = GetParam();
  std::vector<std::string> keys{"key"};
  keys.insert(keys.end(), test.keys.begin(), test.keys.end());
  xdotool(keys);
  click(test.at);
  const auto disc = waitForOnlyCircleAgainst(test.wall);
  ASSERT_TRUE(disc.has_value());
  // It went straight there.
  if (test.wall == Wall::Left || test.wall == Wall::Right) {
    EXPECT_NEAR(disc->centreY(), test.at.y, 1.0);
  } else {
    EXPECT_NEAR(disc->centreX(), test.at.x, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CirclesWindowGravity,
    testing::Values(
        // Away from the instruction line, which would hide part of the disc.
        WallCase{"Left", {"Left"}, {121, 300}, Wall::Left},
        WallCase{"Up", {"Up"}, {512, 121}, Wall::Top},
        WallCase{"Right", {"Right"}, {1023 - 121, 300}, Wall::Right},
        // Up first, so that Down has something to turn back.
        WallCase{"Down", {"Up", "Down"}, {900, 767 - 121}, Wall::Bottom}),
    testsupport::ByName());

class CirclesWindowButton : public CirclesWindow, public testing::WithParamInterface<int> {};

TEST_P(CirclesWindowButton, ReleasingTheButtonDropsACircle) {
  click({900, 120}, GetParam());
  const auto image = waitFor([](const Image& shot) {
    const auto disc = onlyCircle(shot);
    return disc && isWholeDisc(*disc);
  });
  EXPECT_TRUE(image.has_value()) << "no disc appeared; the program: " << session.programState();
}

// xdotool's numbering: 1 left, 2 middle, 3 right.
std::string buttonName(const testing::TestParamInfo<int>& info) {
  constexpr const char* names[] = {"", "Left", "Middle", "Right"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Buttons, CirclesWindowButton, testing::Values(1, 2, 3), buttonName);

struct NoReleaseCase {
  const char* name;
  std::vector<std::string> input;
};

std::ostream& operator<<(std::ostream& out, const NoReleaseCase& test) { return out << test.name; }

class CirclesWindowNoRelease : public CirclesWindow,
                               public testing::WithParamInterface<NoReleaseCase> {};

TEST_P(CirclesWindowNoRelease, AddsNoCircle) {
  click({900, 450});
  const auto reference = waitFor([](const Image& shot) {
    const auto disc = onlyCircle(shot);
    return disc && isWholeDisc(*disc);
  });
  ASSERT_TRUE(reference.has_value()) << "the reference circle never appeared";
  const Blob dropped = *onlyCircle(*reference);
  xdotool(GetParam().input);
  // Sent after the mouse input, so once the reference circle has climbed from below the middle
  // to the ceiling, the program has handled that input and drawn dozens of frames since: a
  // circle made by it would be on the screen.
  xdotool({"key", "Up"});
  std::string last;
  const auto risen = waitFor([&](const Image& shot) {
    const auto blobs = circleBlobs(shot);
    last = describe(blobs);
    return std::ranges::any_of(blobs, [&](const Blob& blob) {
      return sameCircleColour(blob.colour, dropped.colour) && isWholeDisc(blob) &&
             blob.box.top <= 20;
    });
  });
  ASSERT_TRUE(risen.has_value()) << "the reference circle never rose; last seen " << last;
  const auto blobs = circleBlobs(*risen);
  ASSERT_EQ(blobs.size(), 1u) << describe(blobs);
  EXPECT_NEAR(blobs.front().pixels, dropped.pixels, dropped.pixels / 20);
  EXPECT_EQ(strayPixels(*risen, isCircleColour), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Input, CirclesWindowNoRelease,
    testing::Values(NoReleaseCase{"PressAlone", {"mousemove", "300", "200", "mousedown", "1"}},
                    NoReleaseCase{"Drag",
                                  {"mousemove", "300", "200", "mousedown", "3", "mousemove",
                                   "400", "250", "mousemove", "500", "300"}}),
    testsupport::ByName());

TEST_F(CirclesWindow, BackspaceRemovesTheNewestCircleAndItsBody) {
  // Gravity up keeps the discs clear of the instruction line; each rises straight up, so its
  // column tells which is which even if both drew the same blue.
  xdotool({"key", "Up"});
  click({250, 150});
  const auto first = waitFor([](const Image& shot) {
    const auto disc = onlyCircle(shot);
    return disc && isWholeDisc(*disc);
  });
  ASSERT_TRUE(first.has_value()) << "the first circle never appeared";
  const Blob older = *onlyCircle(*first);
  click({750, 150});
  std::optional<Blob> newer;
  std::string last;
  const auto both = waitFor([&](const Image& image) {
    const auto blobs = circleBlobs(image);
    last = describe(blobs);
    const auto left = circleAtColumn(blobs, 250);
    newer = circleAtColumn(blobs, 750);
    return blobs.size() == 2 && left && newer && isWholeDisc(*left) && isWholeDisc(*newer) &&
           newer->box.top <= 20;
  });
  ASSERT_TRUE(both.has_value()) << "the second circle never rose beside the first; last seen "
                                << last;

  xdotool({"key", "BackSpace"});
  const auto after = waitFor([](const Image& image) { return circleBlobs(image).size() == 1; });
  ASSERT_TRUE(after.has_value()) << "the newest circle is still drawn";
  const auto blobs = circleBlobs(*after);
  const auto kept = circleAtColumn(blobs, 250);
  ASSERT_TRUE(kept.has_value()) << describe(blobs);
  EXPECT_TRUE(isWholeDisc(*kept));
  EXPECT_NEAR(kept->pixels, older.pixels, older.pixels / 20);
  EXPECT_TRUE(sameCircleColour(kept->colour, older.colour)) << describe({older, *kept});
  if (!sameCircleColour(newer->colour, older.colour)) {
    EXPECT_EQ(blobsOf(*after, [&](Rgb pixel) { return sameCircleColour(pixel, newer->colour); })
                  .size(),
              0u)
        << "the newest circle's colour is still on the screen";
  }

  // Straight up into the place the removed circle held. Had its body stayed, this one would
  // stop under it, at least the removed disc's height below the ceiling.
  click({750, 600});
  std::string seen;
  const auto arrived = waitFor([&](const Image& image) {
    const auto now = circleBlobs(image);
    const auto dropped = circleAtColumn(now, 750);
    seen = describe(now);
    return now.size() == 2 && dropped && isWholeDisc(*dropped) &&
           dropped->box.top < newer->height() / 2;
  });
  EXPECT_TRUE(arrived.has_value())
      << "the circle dropped where the removed one lay stopped short of the ceiling; last seen "
      << seen;
}

TEST_F(CirclesWindow, ADiscFallsAtTwiceRealTimeThoughTheSwapDoesNotWait) {
  // Xvfb's swap returns at once and its refresh rate reads 0: the loop paces itself at 60 Hz,
  // and at one step of 1/30 s per frame simulated time runs at twice real time. From rest
  // under 10 m/s², the centre passes half way down to its resting height after
  // sqrt(2 * half / 10) simulated seconds. Captures bracket that moment; the bounds are wide,
  // for a loaded machine, where an unpaced loop would be there more than ten times sooner.
  constexpr int START_Y = 100;
  click({512, START_Y});
  const auto clicked = std::chrono::steady_clock::now();
  const auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
  };
  double lastAboveS = 0;
  double firstBelowS = 0;
  double expectedS = 0;
  std::string last = "no capture";
  while (firstBelowS == 0 && since() < 20) {
    const auto shot = capture(x.display(), session.window());
    const double at = since();
    if (!shot) continue;
    const auto disc = onlyCircle(*shot);
    if (!disc) continue;
    last = describe({*disc});
    const double radiusPx = disc->width() / 2.0;
    const double halfwayPx = (768 - radiusPx - START_Y) / 2;
    expectedS = std::sqrt(2 * halfwayPx / 30 / 10) / 2;
    if (disc->centreY() < START_Y + halfwayPx) {
      lastAboveS = at;
    } else {
      firstBelowS = at;
    }
  }
  ASSERT_GT(firstBelowS, 0) << "the disc never fell half way; last seen " << last;
  EXPECT_GE(firstBelowS, expectedS / 2) << "simulated time ran too fast";
  EXPECT_LE(lastAboveS, expectedS * 3) << "simulated time ran too slow";
}

TEST_F(CirclesWindow, ARestingPileIsDrawnPalerUntilAnArrowKeyWakesIt) {
  // Two circles dropped in one column, clear of the instruction line: the upper one comes to
  // rest on the lower one, and such a stack falls asleep within seconds, where a lone circle
  // on the floor mostly keeps hopping and a wider pile keeps waking itself up. Should both draw
  // one blue, they touch as one blob, which partStacks parts. The radii are random, and a big
  // circle on a much smaller one may roll off and keep both hopping: then the pair is taken
  // away and another one dropped.
  constexpr int PAIRS = 4;
  std::set<int> awakeBlues;
  std::string last;
  std::optional<Image> asleep;
  for (int pair = 0; pair < PAIRS && !asleep; ++pair) {
    if (pair > 0) {
      xdotool({"key", "BackSpace", "key", "BackSpace"});
      ASSERT_TRUE(waitFor([](const Image& shot) { return circleBlobs(shot).empty(); }))
          << "backspace did not take the pair away";
    }
    xdotool({"mousemove", "900", "500", "click", "1", "mousemove", "900", "200", "click", "1"});
    // Every circle is made awake and takes many frames to fall and settle, so the captures on
    // the way see its own colour.
    awakeBlues.clear();
    asleep = waitFor(
        [&](const Image& shot) {
          const auto blobs = partStacks(shot, circleBlobs(shot));
          last = describe(blobs);
          for (const Blob& blob : blobs) {
            if (isAwakeColour(blob.colour)) awakeBlues.insert(blob.colour.b);
          }
          return blobs.size() == 2 && std::ranges::all_of(blobs, [](const Blob& blob) {
                   return isPaleColour(blob.colour) && isWholeDisc(blob);
                 });
        },
        30s);
  }
  ASSERT_TRUE(asleep.has_value()) << "no stack of " << PAIRS << " turned pale; last seen " << last;
  const auto blobs = partStacks(*asleep, circleBlobs(*asleep));
  const Blob& upper = blobs[0];  // blobs come in the order of their top rows
  const Blob& lower = blobs[1];
  EXPECT_NEAR(upper.centreX(), 900, 1.0);
  EXPECT_NEAR(lower.centreX(), 900, 1.0);
  EXPECT_LE(767 - lower.box.bottom, 2) << "the lower circle is not on the floor";
  EXPECT_NEAR(upper.box.bottom, lower.box.top, 2) << "the upper circle is not on the lower one";
  for (const Blob& pale : blobs) {
    EXPECT_NEAR(pale.colour.r, 100, 1);
    EXPECT_TRUE(std::ranges::any_of(awakeBlues, [&](int blue) {
      return std::abs(paleBlue(blue) - pale.colour.b) <= 1;
    })) << "pale blue " << int{pale.colour.b} << " is no awake circle's blue under white";
  }
  EXPECT_EQ(strayPixels(*asleep, isCircleColour), 0) << "colours that are no circle's";

  // With every body asleep, nothing but the key can wake them: both lift off, in their own
  // colours again, long before they could settle at the ceiling.
  xdotool({"key", "Up"});
  const auto woken = waitFor([&](const Image& shot) {
    const auto risen = partStacks(shot, circleBlobs(shot));
    last = describe(risen);
    return risen.size() == 2 && std::ranges::all_of(risen, [&](const Blob& blob) {
             return isAwakeColour(blob.colour) && blob.box.bottom < upper.box.bottom - 50;
           });
  });
  EXPECT_TRUE(woken.has_value()) << "the sleeping circles did not wake and rise; last seen "
                                 << last;
}

}  // namespace
