// How soon a click shows after a stretch of stillness, measured from outside. The real ballpit
// binary, and beside it the plain immediate-mode sandbox (which draws and swaps every frame),
// each run in a private Xvfb with the swap_probe shim preloaded: at every buffer swap it reads
// the pixel under the click point from the back buffer and notes when the swap returned.
// This benchmark is the XTEST client: it sends each click as a user's mouse would and notes
// when the X server has the release (XTestFakeButtonEvent, then XSync), on the same
// monotonic clock. Latency is the end of the first swap whose pixel under the click shows a
// new disc's colour, less the moment the server had the release.
//
// Every click follows stillness: no circle in its awake colour on screen, then STILL_HOLD
// more. After the disc has shown, backspace removes it again. Clicks land low, near the
// floor, between the resting circles of the scene.
//
// One iteration is one run of one program through CLICKS clicks; the label lists every
// latency in ms, so that runs can be pooled. --ballpit=PATH measures another build of ballpit.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ballpit_flag.h"
#include "bench_main.h"
#include "circle_colours.h"
#include "clock_ns.h"
#include "process.h"
#include "shared_file.h"
#include "side_by_side.h"
#include "swap_probe.h"
#include "x_session.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t CLICKS = 32;
constexpr auto STILL_HOLD = 3s;
// Each click waits a further part of a period, so that the clicks fall at every phase of the
// program's frames alike. The stretch before a click ends at much the same phase every time:
// it starts when a frame shows the last disc, and its waits are whole periods. So random
// offsets would leave the phases as uneven as 32 draws happen to be, and shift a run's median
// by a few milliseconds; instead each click takes one of CLICKS equal slices of the period,
// at a random point in it, in a shuffled order.
constexpr double PERIOD_US = 1e6 / 60;
constexpr auto REST_TIMEOUT = 60s;
constexpr auto SHOW_TIMEOUT = 2s;
// Between pressing and releasing, as a quick click takes.
constexpr auto BUTTON_HELD = 30ms;
// Low in the window, so that a new disc (radius 20 to 100 px) soon lies still, and above the
// instruction line (rows 735 to 751).
constexpr int CLICK_Y = 712;
// Alternated, each in a gap between the resting circles of the scene with them.
constexpr int CLICK_XS[] = {336, 688};
// The resting circles: dropped apart, so that even two of the largest cannot touch.
constexpr int RESTING_XS[] = {160, 512, 864};
constexpr int RESTING_DROP_Y = 600;

struct Scene {
  const char* name;
  bool withResting;
};

constexpr Scene SCENES[] = {{"empty", false}, {"3_resting", true}};

testsupport::XServer* g_x = nullptr;

bool isDiscColour(std::uint32_t rgb) {
  return rgb != PIXEL_UNREAD &&
         testsupport::isAwakeColour({static_cast<std::uint8_t>(rgb >> 16),
                                     static_cast<std::uint8_t>(rgb >> 8),
                                     static_cast<std::uint8_t>(rgb)});
}

// One program on the benchmark's X server with the probe preloaded, its first frame shown.
class Run {
 public:
  Run(const Program& program, const SharedFile<SwapProbe>& probe)
      : probe_(probe), process_({program.path}, environment(probe)) {
    if (!process_.started()) return;
    window_ = testsupport::waitForWindow(display(), program.windowClass, process_.pid());
    if (!window_) return;
    const auto drawn = testsupport::waitForImage(display(), *window_, [](const auto& shot) {
      return std::any_of(shot.pixels.begin(), shot.pixels.end(),
                         [](testsupport::Rgb pixel) { return !(pixel == testsupport::BLACK); });
    });
    if (!drawn) window_.reset();
    if (window_) testsupport::focus(display(), *window_);
  }

  bool ready() const { return window_.has_value(); }
  Display* display() const { return g_x->display(); }
  std::uint64_t swaps() const { return probe_->swaps.load(std::memory_order_acquire); }

  // Presses and releases the left button at (x, y) in the window; gives the moments just
  // before the release was sent and just after the server had it.
  std::pair<std::uint64_t, std::uint64_t> click(int x, int y) const {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display(), *window_, DefaultRootWindow(display()), x, y, &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(display(), -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XSync(display(), False);
    std::this_thread::sleep_for(BUTTON_HELD);
    const std::uint64_t sentNs = nanosecondsOn(CLOCK_MONOTONIC);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XSync(display(), False);
    return {sentNs, nanosecondsOn(CLOCK_MONOTONIC)};
  }

  void pressBackspace() const {
    const KeyCode key = XKeysymToKeycode(display(), XK_BackSpace);
    XTestFakeKeyEvent(display(), key, True, CurrentTime);
    XTestFakeKeyEvent(display(), key, False, CurrentTime);
    XSync(display(), False);
  }

  // Whether a capture of the window shows no circle in its awake colour; nothing if the
  // window cannot be read.
  std::optional<bool> nothingAwake() const {
    const auto image = testsupport::capture(display(), *window_);
    if (!image) return std::nullopt;
    return std::none_of(image->pixels.begin(), image->pixels.end(), testsupport::isAwakeColour);
  }

  // Waits until nothing is awake on screen and STILL_HOLD has passed so; gives the swaps
  // during the hold, or nothing if the scene did not come to rest in time.
  std::optional<std::uint64_t> waitForStillness() const {
    const Clock::time_point deadline = Clock::now() + REST_TIMEOUT;
    while (Clock::now() < deadline) {
      const auto before = nothingAwake();
      if (!before) return std::nullopt;
      if (!*before) {
        std::this_thread::sleep_for(50ms);
        continue;
      }
      const std::uint64_t swapsBefore = swaps();
      std::this_thread::sleep_for(STILL_HOLD);
      const auto after = nothingAwake();
      if (after && *after) return swaps() - swapsBefore;
    }
    return std::nullopt;
  }

  // The end of the first swap from record `from` on that ended at or after `sinceNs` with
  // the disc's colour under the probe, and how many such swaps before it did not show it.
  std::optional<std::pair<std::uint64_t, int>> discShown(std::uint64_t from,
                                                         std::uint64_t sinceNs) const {
    const Clock::time_point deadline = Clock::now() + SHOW_TIMEOUT;
    int without = 0;
    for (std::uint64_t next = from; Clock::now() < deadline;) {
      const std::uint64_t written = swaps();
      if (written - next > SWAP_RECORDS) return std::nullopt;  // records lost
      for (; next < written; ++next) {
        const SwapRecord& record = probe_->records[next % SWAP_RECORDS];
        const std::uint64_t endNs = record.endNs.load(std::memory_order_relaxed);
        if (endNs < sinceNs) continue;
        if (isDiscColour(record.rgb.load(std::memory_order_relaxed))) {
          return std::pair{endNs, without};
        }
        ++without;
      }
      std::this_thread::sleep_for(100us);
    }
    return std::nullopt;
  }

  void setProbe(int x, int y) const {
    probe_->probeX.store(x, std::memory_order_relaxed);
    probe_->probeY.store(y, std::memory_order_relaxed);
  }

 private:
  static std::vector<std::string> environment(const SharedFile<SwapProbe>& probe) {
    std::vector<std::string> env = g_x->environment();
    env.push_back(std::string("LD_PRELOAD=") + BALLPIT_SWAP_PROBE);
    env.push_back(std::string(SWAP_PROBE_FILE_ENV) + "=" + probe.path());
    return env;
  }

  const SharedFile<SwapProbe>& probe_;
  testsupport::Process process_;
  std::optional<Window> window_;
};

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// One offset in each of CLICKS equal slices of a period, in a shuffled order.
std::vector<std::chrono::microseconds> phaseOffsets() {
  std::minstd_rand random(2026);
  std::uniform_real_distribution<double> within(0, 1);
  std::vector<std::chrono::microseconds> offsets;
  for (std::size_t slice = 0; slice < CLICKS; ++slice) {
    const double us = (static_cast<double>(slice) + within(random)) * PERIOD_US / CLICKS;
    offsets.emplace_back(static_cast<std::int64_t>(us));
  }
  std::shuffle(offsets.begin(), offsets.end(), random);
  return offsets;
}

void latency(benchmark::State& state, Program program, Scene scene) {
  for (auto _ : state) {
    SharedFile<SwapProbe> probe;
    if (!probe.ready()) {
      state.SkipWithError("cannot make the probe's file");
      return;
    }
    probe->probeX.store(-1);
    probe->probeY.store(-1);
    Run run(program, probe);
    if (!run.ready()) {
      state.SkipWithError("the program showed no window");
      return;
    }
    if (scene.withResting) {
      for (const int x : RESTING_XS) run.click(x, RESTING_DROP_Y);
    }
    const std::vector<std::chrono::microseconds> offsets = phaseOffsets();
    std::vector<double> latenciesMs;
    std::uint64_t swapsWhileStill = 0;
    int framesWithoutDisc = 0;
    double longestRoundTripMs = 0;
    for (std::size_t i = 0; i < CLICKS; ++i) {
      const auto stillSwaps = run.waitForStillness();
      if (!stillSwaps) {
        state.SkipWithError("the scene did not come to rest");
        return;
      }
      swapsWhileStill += *stillSwaps;
      std::this_thread::sleep_for(offsets[i]);
      const int x = CLICK_XS[i % std::size(CLICK_XS)];
      run.setProbe(x, CLICK_Y);
      const std::uint64_t from = run.swaps();
      const auto [sentNs, receivedNs] = run.click(x, CLICK_Y);
      const auto shown = run.discShown(from, sentNs);
      if (!shown) {
        state.SkipWithError("no new disc under the click");
        return;
      }
      latenciesMs.push_back(static_cast<double>(static_cast<std::int64_t>(shown->first) -
                                                static_cast<std::int64_t>(receivedNs)) /
                            1e6);
      framesWithoutDisc += shown->second;
      longestRoundTripMs =
          std::max(longestRoundTripMs, static_cast<double>(receivedNs - sentNs) / 1e6);
      run.setProbe(-1, -1);
      run.pressBackspace();
    }
    std::string label;
    for (const double ms : latenciesMs) {
      char text[16];
      std::snprintf(text, sizeof text, "%s%.2f", label.empty() ? "" : " ", ms);
      label += text;
    }
    state.SetLabel(label);
    state.SetIterationTime(percentile(latenciesMs, 0.5) / 1e3);
    state.counters["clicks"] = static_cast<double>(latenciesMs.size());
    state.counters["median_ms"] = percentile(latenciesMs, 0.5);
    state.counters["p90_ms"] = percentile(latenciesMs, 0.9);
    state.counters["max_ms"] = percentile(latenciesMs, 1.0);
    state.counters["min_ms"] = percentile(latenciesMs, 0.0);
    state.counters["swaps_while_still"] = static_cast<double>(swapsWhileStill);
    state.counters["swaps_without_disc"] = framesWithoutDisc;
    state.counters["round_trip_max_ms"] = longestRoundTripMs;
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const char* ballpit = bench::takeBallpitFlag(argc, argv, BALLPIT_EXECUTABLE);
  const auto x = bench::startBenchmarksWithX<testsupport::XServer>(argc, argv);
  if (x == nullptr) return 1;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(x->display(), &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "ballpit_bench_latency: the X server has no XTEST\n");
    return 1;
  }
  bench::g_x = x.get();
  bench::registerSideBySide("latency", bench::SCENES, ballpit, BALLPIT_PLAIN_SANDBOX,
                            bench::latency, benchmark::kMillisecond);
  bench::runBenchmarks();
  return 0;
}
