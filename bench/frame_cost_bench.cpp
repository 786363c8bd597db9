// The whole program's cost, measured from outside: the real ballpit binary and the plain
// immediate-mode build of the same sandbox (ballpit_plain_sandbox) each run in a private Xvfb,
// get the same circles from the same clicks and the same seed, and report nothing themselves.
// The benchmark reads each process's CPU clock (every thread, the software rasterizer's
// workers included) and its main thread's scheduler time from outside, over a scene's whole
// measured span; the swap_clock shim, preloaded into both, counts the buffer swaps and fixes
// the seed. So the figures hold whatever paces either loop, and whether or not a frame that
// changes nothing is swapped: CPU in % of one core, and per swapped frame where frames are
// swapped.
//
// Beside them, the same measure of two programs that draw 500 turning boxes every frame, one
// as filled rectangles and one as images ("boxes/filled" and "boxes/textured"): what drawing
// images costs the whole process, per frame.
//
// One iteration is one run of one program through one scene; run with repetitions and random
// interleaving (scripts/bench does) for medians. Real time is the wall time per swapped frame.
// --ballpit=PATH measures another build of ballpit in its place, to compare two builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ballpit_flag.h"
#include "bench_main.h"
#include "circle_colours.h"
#include "frame_clock.h"
#include "process.h"
#include "process_cpu.h"
#include "shared_file.h"
#include "side_by_side.h"
#include "x_session.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* SEED = "20261221";
// The loop's period where the swap does not wait for the display.
constexpr auto PERIOD = std::chrono::microseconds(16'667);
// A scene kept awake is measured over this many swapped frames, a still one over as many
// periods.
constexpr int MEASURED_FRAMES = 240;
// Clicks go in waves of five, a disc's widest diameter apart, along the top of the window;
// each wave falls clear before the next, shifted sideways so that the circles pile up across
// the floor instead of in five towers.
constexpr int WAVE = 5;
constexpr int WAVE_SHIFT_PX = 73;
constexpr int FRAMES_BETWEEN_WAVES = 40;
// Arrow keys at this pace never leave a body still for Box2D's half a second of sleep.
constexpr int FRAMES_BETWEEN_TURNS = 20;
// A pile that has not come to rest by then is measured as it is; the awake share says so.
constexpr auto SETTLE_TIMEOUT = 30s;
constexpr auto FRAME_TIMEOUT = 30s;
constexpr auto STILL_WARM_UP = 1s;

struct Scene {
  const char* name;
  int circles;
  bool keepAwake;
};

constexpr Scene SCENES[] = {
    {"empty", 0, false},
    {"10_resting", 10, false},
    {"40_awake", 40, true},
    {"40_resting", 40, false},
};

// The boxes draw themselves, a new picture every frame: measured as a still scene is, over
// MEASURED_FRAMES periods, they are swapped in every one.
constexpr Scene BOX_SCENE{"500_boxes", 0, false};

testsupport::XServer* g_x = nullptr;

// One program on the benchmark's X server, with the shim preloaded.
class Run {
 public:
  Run(const Program& program, const SharedFile<FrameClock>& clock)
      : clock_(clock),
        process_({program.path}, environment(clock)) {
    if (process_.started()) {
      window_ = testsupport::waitForWindow(g_x->display(), program.windowClass, process_.pid());
    }
  }

  bool ready() const { return window_.has_value(); }
  Window window() const { return *window_; }
  pid_t pid() const { return process_.pid(); }
  std::uint64_t frames() const { return readFrameClock(*clock_).frames; }

  // Waits until `count` more frames have been swapped; false if they did not come in time.
  bool waitFrames(std::uint64_t count) const { return waitUntilFrame(frames() + count); }

  // Waits until `until` frames have been swapped in all; false if they did not come in time.
  bool waitUntilFrame(std::uint64_t until) const {
    const Clock::time_point deadline = Clock::now() + FRAME_TIMEOUT;
    while (frames() < until) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(200us);
    }
    return true;
  }

  bool xdotool(const std::vector<std::string>& args) const {
    return g_x->xdotool(args) == "exit status 0";
  }

 private:
  static std::vector<std::string> environment(const SharedFile<FrameClock>& clock) {
    std::vector<std::string> env = g_x->environment();
    env.push_back(std::string("LD_PRELOAD=") + BALLPIT_SWAP_CLOCK);
    env.push_back(std::string(FRAME_CLOCK_FILE_ENV) + "=" + clock.path());
    env.push_back(std::string(FRAME_SEED_ENV) + "=" + SEED);
    return env;
  }

  const SharedFile<FrameClock>& clock_;
  testsupport::Process process_;
  std::optional<Window> window_;
};

struct CircleShares {
  int awakePixels = 0;
  int restingPixels = 0;
};

std::optional<CircleShares> circlePixels(const Run& run) {
  const auto image = testsupport::capture(g_x->display(), run.window());
  if (!image) return std::nullopt;
  CircleShares shares;
  for (const testsupport::Rgb pixel : image->pixels) {
    shares.awakePixels += testsupport::isAwakeColour(pixel);
    shares.restingPixels += testsupport::isPaleColour(pixel);
  }
  return shares;
}

// Drops `circles` circles by clicking, wave after wave.
bool dropCircles(const Run& run, int circles) {
  for (int first = 0; first < circles; first += WAVE) {
    std::vector<std::string> clicks;
    for (int i = first; i < circles && i < first + WAVE; ++i) {
      const int x = 112 + (200 * (i - first) + WAVE_SHIFT_PX * (first / WAVE)) % 800;
      clicks.insert(clicks.end(), {"mousemove", "--window", std::to_string(run.window()),
                                   std::to_string(x), "110", "click", "1"});
    }
    if (!run.xdotool(clicks)) return false;
    // Counted in periods, not swaps: a frame that changes nothing may not be swapped.
    std::this_thread::sleep_for(FRAMES_BETWEEN_WAVES * PERIOD);
  }
  return true;
}

// Turns gravity left and right every FRAMES_BETWEEN_TURNS frames until `frames` have passed.
bool keepTurning(const Run& run, std::uint64_t frames) {
  const std::uint64_t until = run.frames() + frames;
  bool left = true;
  while (run.frames() < until) {
    if (!run.xdotool({"key", left ? "Left" : "Right"})) return false;
    left = !left;
    if (!run.waitFrames(FRAMES_BETWEEN_TURNS)) return false;
  }
  return true;
}

// Waits until no circle shows its awake colour, or SETTLE_TIMEOUT; false if the window
// cannot be read.
bool waitForRest(const Run& run) {
  const Clock::time_point deadline = Clock::now() + SETTLE_TIMEOUT;
  while (true) {
    const auto shares = circlePixels(run);
    if (!shares) return false;
    if (shares->awakePixels == 0 || Clock::now() > deadline) return true;
    std::this_thread::sleep_for(100ms);
  }
}

// CPU time of the process and of its main thread, and the swaps so far.
struct Reading {
  std::optional<double> processS;
  std::optional<double> mainS;
  std::uint64_t swaps = 0;
  Clock::time_point at;
};

Reading readNow(const Run& run) {
  return {processCpuSeconds(run.pid()), mainThreadCpuSeconds(run.pid()), run.frames(),
          Clock::now()};
}

void frameCost(benchmark::State& state, Program program, Scene scene) {
  for (auto _ : state) {
    SharedFile<FrameClock> clock;
    if (!clock.ready()) {
      state.SkipWithError("cannot make the frame clock's file");
      return;
    }
    Run run(program, clock);
    // The first frame: a still window swaps no other.
    if (!run.ready() || !run.waitUntilFrame(1)) {
      state.SkipWithError("the program showed no window or no frames");
      return;
    }
    testsupport::focus(g_x->display(), run.window());
    bool ready = dropCircles(run, scene.circles);
    if (ready && scene.keepAwake) ready = keepTurning(run, 3 * FRAMES_BETWEEN_TURNS);
    if (ready && !scene.keepAwake && scene.circles > 0) ready = waitForRest(run);
    if (!ready) {
      state.SkipWithError("the scene did not come about");
      return;
    }
    // Past the frames that the window's first expose forces.
    if (!scene.keepAwake) std::this_thread::sleep_for(STILL_WARM_UP);

    const Reading start = readNow(run);
    bool measured = true;
    if (scene.keepAwake) {
      measured = keepTurning(run, MEASURED_FRAMES);
    } else {
      std::this_thread::sleep_for(MEASURED_FRAMES * PERIOD);
    }
    const Reading end = readNow(run);
    const auto shares = circlePixels(run);
    if (!measured || !shares || !start.processS || !end.processS || !start.mainS || !end.mainS) {
      state.SkipWithError("the program stopped");
      return;
    }
    const double wall = std::chrono::duration<double>(end.at - start.at).count();
    const double processS = *end.processS - *start.processS;
    const double mainS = *end.mainS - *start.mainS;
    const auto frames = static_cast<double>(end.swaps - start.swaps);
    state.SetIterationTime(frames > 0 ? wall / frames : wall);
    state.counters["process_cpu_pct"] = 100 * processS / wall;
    state.counters["main_cpu_pct"] = 100 * mainS / wall;
    if (frames > 0) {
      state.counters["process_cpu_us"] = 1e6 * processS / frames;
      state.counters["main_cpu_us"] = 1e6 * mainS / frames;
    }
    state.counters["fps"] = frames / wall;
    state.counters["frames"] = frames;
    state.counters["circles"] = scene.circles;
    const int circlePixelsSeen = shares->awakePixels + shares->restingPixels;
    state.counters["awake_share"] =
        circlePixelsSeen == 0 ? 0.0 : static_cast<double>(shares->awakePixels) / circlePixelsSeen;
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const char* ballpit = bench::takeBallpitFlag(argc, argv, BALLPIT_EXECUTABLE);
  const auto x = bench::startBenchmarksWithX<testsupport::XServer>(argc, argv);
  if (x == nullptr) return 1;
  bench::g_x = x.get();
  bench::registerSideBySide("frames", bench::SCENES, ballpit, BALLPIT_PLAIN_SANDBOX,
                            bench::frameCost, benchmark::kMicrosecond);
  const bench::Program boxPrograms[] = {{"filled", BALLPIT_FILLED_BOXES, "ballpit"},
                                        {"textured", BALLPIT_TEXTURED_BOXES, "ballpit"}};
  for (const bench::Program& boxes : boxPrograms) {
    benchmark::RegisterBenchmark(
        (std::string("boxes/") + boxes.name + "/" + bench::BOX_SCENE.name).c_str(),
        bench::frameCost, boxes, bench::BOX_SCENE)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  bench::runBenchmarks();
  return 0;
}
