// The whole program's cost per frame, measured from outside: the real ballpit binary and the
// plain immediate-mode build of the same sandbox (ballpit_plain_sandbox) each run in a private
// Xvfb, get the same circles from the same clicks and the same seed, and report nothing
// themselves. The swap_clock shim, preloaded into both, stamps every buffer swap with the
// process's CPU time over all its threads (the software rasterizer's workers included) and the
// main thread's, so CPU per frame stays comparable whatever paces either loop.
//
// One iteration is one run of one program through one scene; run with repetitions and random
// interleaving (scripts/bench does) for medians. Real time is the wall time per frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "circle_colours.h"
#include "frame_clock.h"
#include "process.h"
#include "x_session.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* SEED = "20261221";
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

struct Program {
  const char* name;
  const char* path;
  const char* windowClass;
};

testsupport::XServer* g_x = nullptr;

// A FrameClock in a file of its own, mapped here and, through the shim, in the program.
class SharedFrameClock {
 public:
  SharedFrameClock() {
    char path[] = "/tmp/ballpit-frame-clock-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return;
    path_ = path;
    if (ftruncate(fd, FRAME_CLOCK_SIZE) == 0) {
      void* mapped = mmap(nullptr, FRAME_CLOCK_SIZE, PROT_READ, MAP_SHARED, fd, 0);
      if (mapped != MAP_FAILED) clock_ = static_cast<const FrameClock*>(mapped);
    }
    close(fd);
  }
  ~SharedFrameClock() {
    if (clock_ != nullptr) munmap(const_cast<FrameClock*>(clock_), FRAME_CLOCK_SIZE);
    if (!path_.empty()) unlink(path_.c_str());
  }
  SharedFrameClock(const SharedFrameClock&) = delete;
  SharedFrameClock& operator=(const SharedFrameClock&) = delete;

  bool ready() const { return clock_ != nullptr; }
  const std::string& path() const { return path_; }
  FrameClockReading read() const { return readFrameClock(*clock_); }

 private:
  std::string path_;
  const FrameClock* clock_ = nullptr;
};

// One program on the benchmark's X server, with the shim preloaded.
class Run {
 public:
  Run(const Program& program, const SharedFrameClock& clock)
      : clock_(clock),
        process_({program.path}, environment(clock)) {
    if (process_.started()) {
      window_ = testsupport::waitForWindow(g_x->display(), program.windowClass, process_.pid());
    }
  }

  bool ready() const { return window_.has_value(); }
  Window window() const { return *window_; }
  std::uint64_t frames() const { return clock_.read().frames; }

  // Waits until `count` more frames have been swapped; false if they did not come in time.
  bool waitFrames(std::uint64_t count) const {
    const std::uint64_t until = frames() + count;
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
  static std::vector<std::string> environment(const SharedFrameClock& clock) {
    std::vector<std::string> env = g_x->environment();
    env.push_back(std::string("LD_PRELOAD=") + BALLPIT_SWAP_CLOCK);
    env.push_back(std::string(FRAME_CLOCK_FILE_ENV) + "=" + clock.path());
    env.push_back(std::string(FRAME_SEED_ENV) + "=" + SEED);
    return env;
  }

  const SharedFrameClock& clock_;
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
    if (!run.xdotool(clicks) || !run.waitFrames(FRAMES_BETWEEN_WAVES)) return false;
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

void frameCost(benchmark::State& state, Program program, Scene scene) {
  for (auto _ : state) {
    SharedFrameClock clock;
    if (!clock.ready()) {
      state.SkipWithError("cannot make the frame clock's file");
      return;
    }
    Run run(program, clock);
    if (!run.ready() || !run.waitFrames(2)) {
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

    const FrameClockReading start = clock.read();
    const bool measured = scene.keepAwake ? keepTurning(run, MEASURED_FRAMES)
                                          : run.waitFrames(MEASURED_FRAMES);
    const FrameClockReading end = clock.read();
    const auto shares = circlePixels(run);
    if (!measured || !shares) {
      state.SkipWithError("the program stopped swapping");
      return;
    }
    const auto frames = static_cast<double>(end.frames - start.frames);
    state.SetIterationTime(static_cast<double>(end.wallNs - start.wallNs) / 1e9 / frames);
    state.counters["process_cpu_us"] =
        static_cast<double>(end.processCpuNs - start.processCpuNs) / 1e3 / frames;
    state.counters["main_cpu_us"] =
        static_cast<double>(end.mainThreadCpuNs - start.mainThreadCpuNs) / 1e3 / frames;
    state.counters["fps"] = frames * 1e9 / static_cast<double>(end.wallNs - start.wallNs);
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  testsupport::XServer x;
  if (!x.ready()) {
    std::fprintf(stderr, "ballpit_bench_frames: %s\n", x.error().c_str());
    return 1;
  }
  bench::g_x = &x;
  const bench::Program programs[] = {
      {"ballpit", BALLPIT_EXECUTABLE, "ballpit"},
      {"plain", BALLPIT_PLAIN_SANDBOX, "ballpit_plain"},
  };
  for (const bench::Scene& scene : bench::SCENES) {
    for (const bench::Program& program : programs) {
      benchmark::RegisterBenchmark(
          (std::string("frames/") + program.name + "/" + scene.name).c_str(), bench::frameCost,
          program, scene)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
