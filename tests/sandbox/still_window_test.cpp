// A still picture in the real program's window: once every circle sleeps nothing more is drawn
// into the window, yet whatever the window system does to it (another window over it, a
// resize, an unmap or iconify) the same picture comes back, pixel for pixel, and input after a
// long stillness shows at once. What is drawn is counted from outside, by the X server's damage
// reports; real XTEST input; the X server's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "damage_counter.h"
#include "param_names.h"
#include "process.h"
#include "sandbox_picture.h"
#include "sandbox_session.h"
#include "window_system_acts.h"
#include "x_session.h"

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

// How long a still window is watched for a swap.
constexpr auto QUIET_SPAN = 3s;
// How soon a picture the window system lost must be back: some thirty frames, which a loaded
// machine still draws in time.
constexpr auto REDRAWN_WITHIN = 500ms;
// How soon the first change after stillness must be swapped and shown: some thirty frames,
// though it is due in the next one.
constexpr auto SHOWN_WITHIN = 500ms;
// The frames of half a second at 60 a second: input after stillness shows within them.
constexpr int SHOWN_WITHIN_FRAMES = 30;
// Circles come to rest within seconds; generous for a loaded machine.
constexpr auto REST_TIMEOUT = 30s;
// The sandbox never draws red and blue without green.
constexpr Rgb MAGENTA{255, 0, 255};

bool sameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// How `actual` differs from `expected`, for a failure message.
std::string differences(const Image& expected, const std::optional<Image>& actual) {
  if (!actual) return "no capture";
  if (actual->width != expected.width || actual->height != expected.height) {
    return "a capture of " + std::to_string(actual->width) + " x " +
           std::to_string(actual->height) + " pixels instead of " + std::to_string(expected.width) +
           " x " + std::to_string(expected.height);
  }
  int count = 0;
  std::string first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const Rgb want = expected.at(x, y);
      const Rgb got = actual->at(x, y);
      if (want == got) continue;
      if (count++ == 0) {
        std::ostringstream out;
        out << "first at (" << x << ", " << y << "): (" << int{got.r} << "," << int{got.g} << ","
            << int{got.b} << ") instead of (" << int{want.r} << "," << int{want.g} << ","
            << int{want.b} << ")";
        first = out.str();
      }
    }
  }
  return std::to_string(count) + " pixels differ; " + first;
}

// The circles' pixels in columns `left` to `right`: how many of each colour, and their box.
struct CirclePixels {
  int awake = 0;
  int pale = 0;
  std::optional<PixelBox> box;
  bool any() const { return awake + pale > 0; }
  double centreX() const { return (box->left + box->right + 1) / 2.0; }
  int width() const { return box->right - box->left + 1; }
  int height() const { return box->bottom - box->top + 1; }
};

CirclePixels circlePixels(const Image& image, int left = 0, int right = -1) {
  if (right < 0) right = image.width - 1;
  CirclePixels found;
  for (int y = 0; y < image.height; ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x) {
      const Rgb pixel = image.at(x, y);
      if (isAwakeColour(pixel)) {
        ++found.awake;
      } else if (isPaleColour(pixel)) {
        ++found.pale;
      } else {
        continue;
      }
      if (!found.box) {
        found.box = PixelBox{x, y, x, y};
      } else {
        found.box = PixelBox{std::min(found.box->left, x), std::min(found.box->top, y),
                             std::max(found.box->right, x), std::max(found.box->bottom, y)};
      }
    }
  }
  return found;
}

std::string describe(const CirclePixels& pixels) {
  if (!pixels.any()) return "no circle pixels";
  return std::to_string(pixels.awake) + " awake and " + std::to_string(pixels.pale) +
         " pale circle pixels in " + std::to_string(pixels.width()) + " x " +
         std::to_string(pixels.height()) + " at (" + std::to_string(pixels.box->left) + ", " +
         std::to_string(pixels.box->top) + ")";
}

// Three circles dropped apart over the floor, each in a column of its own: the widest disc is
// 200 pixels, so none can touch another. Dropped where the widest just touches the floor, the
// others fall up to 80 pixels and bounce a few times before they rest, in seconds.
constexpr int APART_COLUMNS[] = {150, 500, 850};
constexpr int APART_DROP_Y = 668;

// xdotool's arguments for the three clicks.
std::vector<std::string> apartInput() {
  std::vector<std::string> input;
  for (const int column : APART_COLUMNS) {
    input.insert(input.end(),
                 {"mousemove", std::to_string(column), std::to_string(APART_DROP_Y), "click", "1"});
  }
  return input;
}

// All three lie on the floor, under the columns they were dropped in, every pixel pale. The
// instruction line is drawn over the two on the left, and may hide a disc's outermost pixels.
bool threeAsleepOnTheFloor(const Image& image) {
  if (circlePixels(image).awake > 0) return false;
  return std::ranges::all_of(APART_COLUMNS, [&](int column) {
    const CirclePixels disc = circlePixels(image, column - 100, column + 100);
    return disc.pale > 0 && disc.box->bottom >= image.height - 3 &&
           std::abs(disc.centreX() - column) <= 3;
  });
}

// A stack of two: gravity up, then two circles dropped in one column near the ceiling, the
// second under the first. Dropped so close that the larger discs overlap the ceiling or each
// other, and are pushed apart at once, such a stack rests within seconds. Clear of the
// instruction line, and inside 800 x 600.
constexpr int STACK_COLUMN = 300;

// Both lie in the column against the ceiling, one under the other (higher than wide by the
// lower disc's height, at least 40 pixels), every pixel pale.
bool stackAsleepAtTheCeiling(const Image& image) {
  const CirclePixels all = circlePixels(image);
  if (all.awake > 0 || all.pale == 0) return false;
  return all.box->top <= 2 && all.height() >= all.width() + 30 &&
         std::abs(all.centreX() - STACK_COLUMN) <= 1;
}

// xdotool's arguments for gravity up and the two clicks.
std::vector<std::string> stackInput() {
  std::vector<std::string> input{"key", "Up"};
  for (const int y : {20, 150}) {
    input.insert(input.end(),
                 {"mousemove", std::to_string(STACK_COLUMN), std::to_string(y), "click", "1"});
  }
  return input;
}

class StillWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.startFocused());
    counter = std::make_unique<DamageCounter>(x.name(), session.window());
    ASSERT_TRUE(counter->ready()) << counter->error();
  }

  void TearDown() override {
    if (session.window() != 0) session.expectEscapeEndsItSilently();
  }

  void xdotool(const std::vector<std::string>& args) {
    ASSERT_EQ(x.xdotool(args), "exit status 0") << "xdotool with " << args.front();
  }

  std::optional<Image> waitFor(const std::function<bool(const Image&)>& done,
                               std::chrono::milliseconds timeout = DEFAULT_TIMEOUT) {
    return waitForImage(x.display(), session.window(), done, timeout);
  }

  // Sends `input` and waits until the picture shows the circles it made asleep (`atRest`),
  // which it gives back. On the way, the damage counter must see at least one swap for every
  // change of picture the captures saw: it sees the swaps of this window.
  std::optional<Image> settle(const std::vector<std::string>& input,
                              const std::function<bool(const Image&)>& atRest) {
    counter->restart();
    const std::optional<Image> before = capture(x.display(), session.window());
    EXPECT_TRUE(before.has_value());
    xdotool(input);
    std::optional<Image> last = before;
    int changes = 0;
    std::string seen = "no capture";
    const auto still = waitFor(
        [&](const Image& shot) {
          if (last && !sameImage(shot, *last)) ++changes;
          last = shot;
          seen = describe(circlePixels(shot));
          return atRest(shot);
        },
        REST_TIMEOUT);
    if (!still) {
      ADD_FAILURE() << "the circles never came to rest; last seen " << seen
                    << "; the program: " << session.programState();
      return std::nullopt;
    }
    EXPECT_GE(changes, 1) << "the captures never saw the circles move";
    EXPECT_GE(counter->count(), changes) << "fewer swaps counted than changes of picture captured";
    return still;
  }

  // The stack of two, asleep at the ceiling.
  std::optional<Image> restingStack() { return settle(stackInput(), stackAsleepAtTheCeiling); }

  // Waits at most `within` for the window to show `expected`, and says how it differs if not.
  void expectShown(const Image& expected, std::chrono::milliseconds within, const char* what) {
    const auto shown =
        waitFor([&](const Image& shot) { return sameImage(shot, expected); }, within);
    EXPECT_TRUE(shown.has_value()) << what << ": not shown within " << within.count() << " ms; "
                                   << differences(expected, capture(x.display(), session.window()));
  }

  SandboxSession session{BALLPIT_EXECUTABLE};
  const XServer& x = session.x();
  std::unique_ptr<DamageCounter> counter;
};

struct StillScene {
  const char* name;
  std::vector<std::string> input;
  std::function<bool(const Image&)> atRest;
  // A key that wakes every circle and leaves gravity as it is.
  const char* wakeKey;
};

std::ostream& operator<<(std::ostream& out, const StillScene& scene) { return out << scene.name; }

class StillWindowScene : public StillWindow, public testing::WithParamInterface<StillScene> {};

TEST_P(StillWindowScene, OnceEveryCircleIsPaleNothingIsSwapped) {
  const StillScene& scene = GetParam();
  const auto still = settle(scene.input, scene.atRest);
  ASSERT_TRUE(still.has_value());

  counter->restart();
  EXPECT_FALSE(counter->waitForCount(1, QUIET_SPAN)) << "a swap while every circle slept";
  const auto after = capture(x.display(), session.window());
  EXPECT_TRUE(after && sameImage(*after, *still)) << differences(*still, after);

  // The loop went on all the while: woken, the circles are drawn again at once.
  xdotool({"key", scene.wakeKey});
  EXPECT_TRUE(counter->waitForCount(1, SHOWN_WITHIN)) << "no swap once the circles woke";
}

INSTANTIATE_TEST_SUITE_P(Scenes, StillWindowScene,
                         testing::Values(StillScene{"ThreeCirclesApartOnTheFloor", apartInput(),
                                                    threeAsleepOnTheFloor, "Down"},
                                         StillScene{"AStackAtTheCeiling", stackInput(),
                                                    stackAsleepAtTheCeiling, "Up"}),
                         testsupport::ByName());

TEST_F(StillWindow, APartCoveredByAnotherWindowIsDrawnAgainOnceUncovered) {
  const auto still = restingStack();
  ASSERT_TRUE(still.has_value());
  {
    // Over the right of the stack (a disc is at least 40 pixels wide) and most of the
    // instruction line.
    const PixelBox over{STACK_COLUMN - 10, 0, 749, 759};
    const CoverWindow cover(x.display(), session.window(), over, MAGENTA);
    const auto deadline = Clock::now() + DEFAULT_TIMEOUT;
    while (!cover.shown()) {
      ASSERT_LT(Clock::now(), deadline) << "the covering window never showed";
      std::this_thread::sleep_for(20ms);
    }
  }
  expectShown(*still, REDRAWN_WITHIN, "uncovered");
}

// The still picture as a window of `width` x `height`, no larger than the picture, must show
// it: every pixel where the window still shows it, but the instruction line, 20 pixels above
// the new bottom. The line's rows hold nothing else at either height.
Image reframed(const Image& still, int width, int height) {
  Image framed{width, height, {}};
  const PixelBox oldLine = textBox(still.height);
  const PixelBox newLine = textBox(height);
  for (int y = 0; y < height; ++y) {
    const bool lineRow = y >= newLine.top && y <= newLine.bottom;
    const int from = lineRow ? y - newLine.top + oldLine.top : y;
    for (int x = 0; x < width; ++x) framed.pixels.push_back(still.at(x, from));
  }
  return framed;
}

TEST_F(StillWindow, AResizeWhileStillShowsThePictureExactlyAtEachSize) {
  const auto still = restingStack();
  ASSERT_TRUE(still.has_value());
  const CirclePixels stack = circlePixels(*still);
  ASSERT_LT(stack.box->bottom, textBox(600).top) << "the stack reaches the line's new place";

  resize(x.display(), session.window(), 800, 600);
  expectShown(reframed(*still, 800, 600), DEFAULT_TIMEOUT, "at 800 x 600");

  resize(x.display(), session.window(), 1024, 768);
  expectShown(*still, DEFAULT_TIMEOUT, "back at 1024 x 768");

  // Straight back, perhaps before any frame is drawn at the smaller size: the server has
  // dropped the window's pixels all the same.
  resize(x.display(), session.window(), 800, 600);
  resize(x.display(), session.window(), 1024, 768);
  expectShown(*still, DEFAULT_TIMEOUT, "back at once");
}

// Input after a long stillness, and what the next frames must show of it.
struct AfterStillness {
  const char* name;
  std::vector<std::string> input;
  // Whether `shot` shows the input's effect on the stack in `still`.
  std::function<bool(const Image& still, const Image& shot)> shows;
};

std::ostream& operator<<(std::ostream& out, const AfterStillness& test) { return out << test.name; }

constexpr int NEW_DISC_COLUMN = 800;

bool sameColumns(const Image& a, const Image& b, int left, int right) {
  for (int y = 0; y < a.height; ++y) {
    for (int x = left; x <= right; ++x) {
      if (!(a.at(x, y) == b.at(x, y))) return false;
    }
  }
  return true;
}

class StillWindowInput : public StillWindow, public testing::WithParamInterface<AfterStillness> {};

TEST_P(StillWindowInput, ShowsInTheNextFramesAfterTenSecondsOfStillness) {
  const auto still = restingStack();
  ASSERT_TRUE(still.has_value());
  counter->restart();
  ASSERT_FALSE(counter->waitForCount(1, 10s)) << "a swap while the stack slept";

  // Only a changed frame is swapped, so the swaps from here on are the input's frames. They
  // are counted rather than timed: on a loaded machine frames come slower, not fewer.
  xdotool(GetParam().input);
  EXPECT_TRUE(counter->waitForCount(1, DEFAULT_TIMEOUT)) << "no swap after the input";
  std::string seen;
  // A capture takes longer than a frame on a loaded machine, so the swaps counted when the
  // effect is seen overstate when it came. What counts is a capture begun after the frames
  // were swapped that still misses it: the count read after the capture before is a bound on
  // the frames swapped before this one began.
  int swappedBefore = counter->count();
  int missedAfter = -1;
  const auto shown = waitFor(
      [&](const Image& shot) {
        seen = describe(circlePixels(shot));
        const bool shows = GetParam().shows(*still, shot);
        if (!shows && swappedBefore > SHOWN_WITHIN_FRAMES && missedAfter < 0) {
          missedAfter = swappedBefore;
        }
        swappedBefore = counter->count();
        return shows;
      },
      DEFAULT_TIMEOUT);
  ASSERT_TRUE(shown.has_value()) << "not shown; last seen " << seen << "; before it "
                                 << describe(circlePixels(*still));
  EXPECT_LT(missedAfter, 0) << "not shown in a picture captured after " << missedAfter
                            << " frames";
}

INSTANTIATE_TEST_SUITE_P(
    Actions, StillWindowInput,
    testing::Values(
        // Gravity down: the stack wakes, in the circles' own colours again, and falls.
        AfterStillness{"ArrowKeyMovesThePile",
                       {"key", "Down"},
                       [](const Image& still, const Image& shot) {
                         const CirclePixels now = circlePixels(shot);
                         return now.pale == 0 && now.awake > 0 &&
                                now.box->top > circlePixels(still).box->top;
                       }},
        // A new disc beside the stack, which stays as it was.
        AfterStillness{"ClickAddsADisc",
                       {"mousemove", std::to_string(NEW_DISC_COLUMN), "300", "click", "1"},
                       [](const Image& still, const Image& shot) {
                         const auto discs = blobsOf(shot, isAwakeColour);
                         return sameColumns(still, shot, 0, NEW_DISC_COLUMN - 200) &&
                                std::ranges::any_of(discs, [](const Blob& disc) {
                                  return isWholeDisc(disc) &&
                                         std::abs(disc.centreX() - NEW_DISC_COLUMN) <= 1;
                                });
                       }},
        // The newer, lower disc goes: one disc is left at the ceiling.
        AfterStillness{"BackspaceRemovesADisc",
                       {"key", "BackSpace"},
                       [](const Image&, const Image& shot) {
                         const CirclePixels now = circlePixels(shot);
                         return now.any() && now.box->top <= 2 &&
                                std::abs(now.height() - now.width()) <= 3;
                       }}),
    testsupport::ByName());

// Taking the window off the screen and putting it back, as a client or a window manager does.
struct OffAndOn {
  const char* name;
  void (*off)(Display*, Window);
  void (*on)(Display*, Window);
};

std::ostream& operator<<(std::ostream& out, const OffAndOn& test) { return out << test.name; }

class StillWindowHidden : public StillWindow, public testing::WithParamInterface<OffAndOn> {};

TEST_P(StillWindowHidden, ThePictureComesBackExactly) {
  const auto still = restingStack();
  ASSERT_TRUE(still.has_value());
  GetParam().off(x.display(), session.window());
  ASSERT_FALSE(capture(x.display(), session.window()).has_value()) << "the window still shows";
  // Off for a few frames, which the loop runs meanwhile; what it did with them must not keep
  // the picture from coming back.
  std::this_thread::sleep_for(200ms);
  GetParam().on(x.display(), session.window());
  expectShown(*still, REDRAWN_WITHIN, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Ways, StillWindowHidden,
                         testing::Values(OffAndOn{"UnmapAndMap", unmap, map},
                                         OffAndOn{"IconifyAndRestore", iconify, restore}),
                         testsupport::ByName());

// The probe application draws one unchanging line. By default its unchanged frames are not
// swapped; with skipping turned off, as an application that draws with OpenGL itself may
// need, every frame is.
struct ProbeCase {
  const char* name;
  std::vector<std::string> options;
  bool swapsEveryFrame;
};

std::ostream& operator<<(std::ostream& out, const ProbeCase& test) { return out << test.name; }

class StillProbe : public testing::TestWithParam<ProbeCase> {
 protected:
  // The number of the last frame the probe reported drawing, from its last whole line.
  int lastFrame() {
    std::string out = probe->standardOutput();
    out.resize(out.rfind('\n') + 1);
    const auto at = out.rfind("frame ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 6));
  }

  XServer x;
  std::unique_ptr<Process> probe;
};

TEST_P(StillProbe, SwapsItsUnchangedFramesOnlyWhenSkippingIsOff) {
  ASSERT_TRUE(x.ready()) << x.error();
  std::vector<std::string> argv{BALLPIT_PROBE_EXECUTABLE};
  argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
  probe = std::make_unique<Process>(argv, x.environment(), SpawnOptions{.pipeInput = true});
  ASSERT_TRUE(probe->started());
  ASSERT_TRUE(probe->waitForOutput("setup 640x480\n", DEFAULT_TIMEOUT))
      << probe->standardOutput() << probe->standardError();
  const auto window = waitForWindow(x.display(), "ballpit", probe->pid());
  ASSERT_TRUE(window.has_value());
  DamageCounter counter(x.name(), *window);
  ASSERT_TRUE(counter.ready()) << counter.error();

  ASSERT_TRUE(probe->writeInput("go\n"));
  // The first frame is always swapped: the counter sees this window's swaps.
  ASSERT_TRUE(counter.waitForCount(1, DEFAULT_TIMEOUT)) << "no swap at all";
  // Past the first frames, which the window's mapping may also have asked for.
  ASSERT_TRUE(probe->waitForOutput("frame 10\n", DEFAULT_TIMEOUT)) << probe->standardOutput();

  // A frame is reported as it is drawn, just before its swap: of the frames reported between
  // these two readings, all but those at either end were swapped while the counter counted.
  const int from = lastFrame();
  counter.restart();
  ASSERT_TRUE(probe->waitForOutput("frame " + std::to_string(from + 60) + "\n", DEFAULT_TIMEOUT))
      << probe->standardOutput();
  const int swaps = counter.count();
  const int drawn = lastFrame() - from;
  if (GetParam().swapsEveryFrame) {
    EXPECT_LE(swaps, drawn + 1);
    EXPECT_GE(swaps, drawn - 3);
  } else {
    EXPECT_EQ(swaps, 0) << "frames drawn: " << drawn;
  }

  sendDeleteWindow(x.display(), *window);
  EXPECT_EQ(probe->waitForExit(DEFAULT_TIMEOUT), "exit status 0");
  EXPECT_TRUE(probe->standardOutput().ends_with("exit\ndestroyed\n")) << probe->standardOutput();
  EXPECT_EQ(probe->standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Skipping, StillProbe,
                         testing::Values(ProbeCase{"OnByDefault", {}, false},
                                         ProbeCase{"TurnedOff", {"--present-every-frame"}, true}),
                         testsupport::ByName());

}  // namespace
