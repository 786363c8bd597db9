// The real program on a high-density display: an X server whose resources say Xft.dpi 192 or
// 144, which the windowing library reads as a content scale of 2 or 1.5. The sandbox is the
// same in logical pixels, so in device pixels everything is that many times larger. Real
// XTEST input at device pixels, the X server's pixels, and every run ends with Escape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "param_names.h"
#include "sandbox_picture.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using namespace testsupport;

struct Density {
  const char* name;
  int dpi;
  double scale;   // dpi / 96
  TextPlace text;  // the instruction line at (20, 748) logical, in device pixels
};

std::ostream& operator<<(std::ostream& out, const Density& density) { return out << density.name; }

// A column whose logical position is whole at both scales: the application gets whole
// logical pixels, so a click elsewhere makes a circle up to a device pixel off.
constexpr int CLICK_X = 1200;

class ScaledWindow : public testing::TestWithParam<Density> {
 protected:
  void SetUp() override { ASSERT_TRUE(session.startFocused()); }

  void TearDown() override {
    if (session.window() != 0) session.expectEscapeEndsItSilently();
  }

  double scale() const { return GetParam().scale; }
  int device(int logical) const { return static_cast<int>(std::lround(logical * scale())); }

  void click(int deviceX, int deviceY) {
    ASSERT_EQ(x.xdotool({"mousemove", std::to_string(deviceX), std::to_string(deviceY),
                         "click", "1"}),
              "exit status 0");
  }

  // The first capture with exactly one circle that passes `done`.
  std::optional<Blob> waitForOnlyCircle(const std::function<bool(const Image&, const Blob&)>& done,
                                        std::string& last) {
    std::optional<Blob> found;
    waitForImage(x.display(), session.window(), [&](const Image& shot) {
      const auto blobs = circleBlobs(shot);
      last = std::to_string(blobs.size()) + " circles";
      if (blobs.size() != 1) return false;
      last += ", one of " + std::to_string(blobs[0].width()) + " x " +
              std::to_string(blobs[0].height()) + " at " + std::to_string(blobs[0].box.left) +
              ", " + std::to_string(blobs[0].box.top);
      if (!done(shot, blobs[0])) return false;
      found = blobs[0];
      return true;
    });
    return found;
  }

  // The screen holds the largest window, 2048 x 1536: X reads pixels only from its part on
  // the screen.
  SandboxSession session{BALLPIT_EXECUTABLE, {}, XvfbScreen{2560, 1600, GetParam().dpi}};
  const XServer& x = session.x();
};

TEST_P(ScaledWindow, OpensAtTheScaledSizeWithTheLineInItsScaledRowsInWholeBlocks) {
  EXPECT_EQ(windowSize(x.display(), session.window()), std::pair(device(1024), device(768)));
  const Image& image = session.firstFrame();
  ASSERT_EQ(image.width, device(1024));
  ASSERT_EQ(image.height, device(768));
  const TextPlace& text = GetParam().text;
  expectOnlyTheInstructionLine(image, text);
  // Sharp: every glyph pixel is a whole block of white device pixels on the text's grid.
  int blocksBroken = 0;
  for (int py = 0; py < image.height; ++py) {
    for (int px = 0; px < image.width; ++px) {
      if (image.at(px, py) != WHITE) continue;
      const int left = px - (px - text.left) % text.block;
      const int top = py - (py - text.baseline + 100 * text.block) % text.block;
      for (int dy = 0; dy < text.block; ++dy) {
        for (int dx = 0; dx < text.block; ++dx) blocksBroken += image.at(left + dx, top + dy) != WHITE;
      }
    }
  }
  EXPECT_EQ(blocksBroken, 0) << "device pixels missing from glyph pixels' blocks";
}

// Resized to 800 x 600 logical pixels: the line moves to 20 logical pixels above the new
// bottom (the window cuts it short at scale 1.5).
TEST_P(ScaledWindow, AResizeKeepsTheLine20LogicalPixelsAboveTheNewBottom) {
  resize(x.display(), session.window(), device(800), device(600));
  TextPlace text = GetParam().text;
  text.baseline = device(600 - 20);
  const auto image = waitForImage(x.display(), session.window(), [&](const Image& shot) {
    const auto white = boundsOf(shot, WHITE);
    return shot.width == device(800) && shot.height == device(600) && white &&
           white->top >= textBox(text).top;
  });
  ASSERT_TRUE(image.has_value()) << "the line never reached the new bottom; the program: "
                                 << session.programState();
  expectOnlyTheInstructionLine(*image, text);
}

TEST_P(ScaledWindow, AClickDropsACircleCentredOnItsDevicePixelWithTheScaledRadius) {
  constexpr int CLICK_Y = 240;
  click(CLICK_X, CLICK_Y);
  std::string last = "no capture";
  const auto disc = waitForOnlyCircle(
      [](const Image&, const Blob& blob) { return isAwakeColour(blob.colour); }, last);
  ASSERT_TRUE(disc.has_value()) << "no disc appeared; last seen " << last;
  EXPECT_TRUE(isWholeDisc(*disc, scale()));
  // It falls straight down from where it was made.
  EXPECT_NEAR(disc->centreX(), CLICK_X, 1.0);
  EXPECT_GE(disc->centreY(), CLICK_Y - 1.0);
  // A radius of 20 r s device pixels, r being drawn at random from 1 to 5: a 20-sided polygon
  // of radius R is 2 R cos 9° to 2 R wide and has an area of 10 R² sin 18°. Its pixels span
  // up to a pixel more or less than it does.
  const double width = disc->width();
  const double cos9 = std::cos(std::numbers::pi / 20);
  EXPECT_GE(width, 2 * 20 * scale() * cos9 - 1);
  EXPECT_LE(width, 2 * 100 * scale() + 1);
  const auto area = [](double radius) {
    return 10 * radius * radius * std::sin(std::numbers::pi / 10);
  };
  EXPECT_GE(disc->pixels, 0.98 * area((width - 1) / 2));
  EXPECT_LE(disc->pixels, 1.02 * area((width + 1) / 2 / cos9));
}

std::string describe(const std::optional<PixelBox>& box) {
  if (!box) return "no circle";
  return "circle pixels from (" + std::to_string(box->left) + ", " + std::to_string(box->top) +
         ") to (" + std::to_string(box->right) + ", " + std::to_string(box->bottom) + ")";
}

// Had the walls stayed 1024 x 768 device pixels, or gone to 1024·s x 768·s logical ones, it
// would stop at another height or fall out of sight.
TEST_P(ScaledWindow, ACircleComesDownOntoTheScaledFloor) {
  // Low, so that it soon stops bouncing high.
  click(CLICK_X, device(600));
  std::optional<PixelBox> disc;
  std::string last = "no capture";
  const auto atFloor = waitForImage(x.display(), session.window(), [&](const Image& shot) {
    // On the floor the circle lies under the instruction line (at scale 1.5 the line spans
    // nearly the whole width), whose glyphs cut it into pieces but leave its outline.
    disc = boundsOf(shot, isCircleColour);
    last = describe(disc);
    if (!disc) return false;
    // Square to within the polygon's corners and a row or column the glyphs may hide.
    const int wide = disc->right - disc->left + 1;
    const int high = disc->bottom - disc->top + 1;
    return wide >= 39 * scale() && std::abs(wide - high) <= 3 * scale() &&
           shot.height - 1 - disc->bottom <= 2 * scale();
  });
  ASSERT_TRUE(atFloor.has_value()) << "the circle never came to the floor; last seen " << last;
  EXPECT_EQ(atFloor->height, device(768));
  EXPECT_NEAR((disc->left + disc->right + 1) / 2.0, CLICK_X, 1.5) << "it went straight down";
}

INSTANTIATE_TEST_SUITE_P(
    Densities, ScaledWindow,
    testing::Values(Density{"Scale2", 192, 2.0, {40, 1496, 2}},
                    // The font takes the nearest whole block, 2, from the device pixel of
                    // (20, 748) logical.
                    Density{"Scale1_5", 144, 1.5, {30, 1122, 2}}),
    ByName());

}  // namespace
