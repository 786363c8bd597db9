// A storm of real input on the real program in a real window: hundreds of clicks of every
// button, key releases of all sorts, releases dragged outside the window and a resize, all
// through XTEST, then the program must still draw and end cleanly and silently (in the
// sanitizer build that also means no sanitizer report).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_names.h"
#include "process.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using namespace testsupport;

constexpr int CLICKS = 400;
// xdotool's buttons: 1 left, 2 middle, 3 right, 8 and 9 the side buttons (4 to 7 scroll).
constexpr const char* BUTTONS[] = {"1", "2", "3", "8", "9"};
// Three backspaces for every four clicks keep the pile from filling the window; the rest are
// keys that mean nothing to the sandbox, and arrows.
constexpr const char* KEYS[] = {"BackSpace", "Left", "BackSpace", "a", "BackSpace",
                                "F5",        "Up",   "Tab",       "Return", "Delete",
                                "space",     "Right", "Down",     "Home",   "BackSpace",
                                "BackSpace"};

struct Storm {
  std::vector<std::string> args;
  int clicks = 0;
  int keys = 0;
  int releasesOutside = 0;
};

// One xdotool run: a process per click would take minutes. Clicks land on a grid over the
// window (as it is at that point); every 50th press is dragged past the window's far corner
// and released there; halfway through the window shrinks to 800 x 600.
Storm makeStorm(Window window) {
  Storm storm;
  const std::string id = std::to_string(window);
  auto add = [&](std::initializer_list<std::string> words) {
    storm.args.insert(storm.args.end(), words);
  };
  int width = 1024;
  int height = 768;
  std::size_t key = 0;
  for (int i = 0; i < CLICKS; ++i) {
    if (i == CLICKS / 2) {
      add({"windowsize", id, "800", "600"});
      width = 800;
      height = 600;
    }
    const std::string x = std::to_string(40 + (i * 137) % (width - 80));
    const std::string y = std::to_string(40 + (i * 89) % (height - 120));
    const std::string button = BUTTONS[static_cast<std::size_t>(i) % std::size(BUTTONS)];
    add({"mousemove", "--window", id, x, y});
    if (i % 50 == 49) {
      add({"mousedown", button, "mousemove", "--window", id, "1270", "1010", "mouseup", button});
      ++storm.releasesOutside;
    } else {
      // xdotool's click waits 100 ms between press and release; a plain pair does not.
      add({"mousedown", button, "mouseup", button});
    }
    ++storm.clicks;
    const int keysNow = i % 4 == 3 ? 0 : 1;
    for (int k = 0; k < keysNow; ++k) {
      add({"key", "--delay", "0", KEYS[key++ % std::size(KEYS)]});
      ++storm.keys;
    }
  }
  return storm;
}

bool showsCircles(const Image& image) {
  for (const Rgb& p : image.pixels) {
    if (p.r == 0 && p.g == 255) return true;
  }
  return false;
}

class WindowStorm : public testing::TestWithParam<const char*> {};

TEST_P(WindowStorm, HundredsOfClicksAndKeysThenTheProgramEndsCleanly) {
  SandboxSession session(BALLPIT_EXECUTABLE);
  ASSERT_TRUE(session.startFocused());
  const XServer& x = session.x();
  const Window window = session.window();

  const Storm storm = makeStorm(window);
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), storm.args.begin(), storm.args.end());
  ASSERT_EQ(runToEnd(argv, x.environment(), 120s), "exit status 0");
  RecordProperty("clicks", storm.clicks);
  RecordProperty("keys", storm.keys);
  RecordProperty("releases_outside", storm.releasesOutside);

  // Still running and drawing at the new size, with circles from the storm on the screen.
  const auto image = waitForImage(x.display(), window, [](const Image& i) {
    return i.width == 800 && i.height == 600 && showsCircles(i);
  }, 60s);
  ASSERT_TRUE(image.has_value()) << "no frame with circles; the program: "
                                 << session.app().waitForExit(0ms) << "; its errors: "
                                 << session.app().standardError();

  if (std::string(GetParam()) == "Escape") {
    ASSERT_EQ(x.xdotool({"key", "Escape"}), "exit status 0");
  } else {
    sendDeleteWindow(x.display(), window);
  }
  session.expectEndedSilently(60s);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowStorm, testing::Values("Escape", "CloseRequest"),
                         testsupport::ByName());

}  // namespace
