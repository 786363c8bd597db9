// The whole program under load, measured from outside as its user pays for it, on a private
// Xvfb (whose swap never waits and whose refresh rate reads 0):
//   idle/...   a still window over MEASURE: the CPU time of every thread of the process over
//              wall time, in % of one core (the process's CPU clock, read from outside), the
//              buffer swaps (counted by the swap_clock shim, preloaded) and the X server's
//              damage reports on the window. ballpit with an empty window, with a pile of 40
//              circles and with three circles lying apart on the floor, each measured once no
//              circle shows its awake colour; unmapped; and at its limit after 2,000 releases
//              at one point (the worst pile, never still). Beside it the idle baseline
//              (ballpit_startup_baseline --paced) showing its empty window at 60 Hz;
//   flood/...  floods of 2,000 and 20,000 releases at one point and spread over the window,
//              then Escape or a window-system close: the time from the moment the key or the
//              close request has been sent to the end of the process (the manual time), its
//              exit status and its peak resident memory (VmHWM).
// One iteration is one process; run the idle cases with repetitions, and under
// `taskset -c 0,1` for two cores (scripts/bench does both); floods run once.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "circle_colours.h"
#include "frame_clock.h"
#include "process.h"
#include "process_cpu.h"
#include "shared_file.h"
#include "window_system_acts.h"
#include "x_server.h"
#include "x_session.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto MEASURE = 10s;
constexpr auto WARM_UP = 2s;
constexpr auto REST_TIMEOUT = 90s;
// Every run draws the same circles: this seed's 40 cover 68 % of the window, and their pile
// comes to rest. Of 1,000 random sets of 40 dropped this way, 66 filled the window up to its
// ceiling and jammed there, never still (all but one covered more than 75 % of it), and in 12
// one or two circles still moved after two minutes (the one examined rolled along the floor
// at 0.4 px a second).
constexpr const char* SEED = "20261221";
constexpr int FLOOD_CHUNK = 1000;  // spread clicks per xdotool run, to keep its command line short

Display* g_display = nullptr;
std::vector<std::string> g_environment;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak resident memory of the process so far, in MiB.
double peakRssMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// A program started on the server with the swap counter preloaded, its window found and
// showing a first frame.
struct Program {
  std::unique_ptr<SharedFile<FrameClock>> clock;
  std::unique_ptr<testsupport::Process> process;
  Window window = 0;

  std::uint64_t swaps() const { return readFrameClock(**clock).frames; }
};

std::optional<Program> start(const std::vector<std::string>& argv, const std::string& className) {
  Program program;
  program.clock = std::make_unique<SharedFile<FrameClock>>();
  if (!program.clock->ready()) return std::nullopt;
  std::vector<std::string> environment = g_environment;
  environment.push_back(std::string("LD_PRELOAD=") + BALLPIT_SWAP_CLOCK);
  environment.push_back(std::string(FRAME_CLOCK_FILE_ENV) + "=" + program.clock->path());
  environment.push_back(std::string(FRAME_SEED_ENV) + "=" + SEED);
  program.process = std::make_unique<testsupport::Process>(argv, environment);
  if (!program.process->started()) return std::nullopt;
  const auto window = testsupport::waitForWindow(g_display, className, program.process->pid());
  if (!window) return std::nullopt;
  program.window = *window;
  const auto drawn = testsupport::waitForImage(g_display, program.window, [](const auto& shot) {
    for (const auto& pixel : shot.pixels) {
      if (!(pixel == testsupport::BLACK)) return true;
    }
    return false;
  });
  if (!drawn) return std::nullopt;
  testsupport::focus(g_display, program.window);
  return program;
}

bool xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::runToEnd(argv, g_environment, 120s) == "exit status 0";
}

// Damage reports on the window during `span`: every frame's image damages it once, and each
// report is answered by clearing the damage before the next frame arrives.
int damageReports(Window window, std::chrono::milliseconds span) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XDamageQueryExtension(g_display, &eventBase, &errorBase)) return -1;
  const Damage damage = XDamageCreate(g_display, window, XDamageReportNonEmpty);
  XSync(g_display, False);
  // Damage from before the count started.
  while (XPending(g_display) > 0) {
    XEvent event;
    XNextEvent(g_display, &event);
  }
  XDamageSubtract(g_display, damage, None, None);
  XSync(g_display, False);
  int reports = 0;
  const auto startAt = Clock::now();
  while (Clock::now() - startAt < span) {
    pollfd fd{ConnectionNumber(g_display), POLLIN, 0};
    poll(&fd, 1, 1);
    while (XPending(g_display) > 0) {
      XEvent event;
      XNextEvent(g_display, &event);
      if (event.type == eventBase + XDamageNotify) {
        ++reports;
        XDamageSubtract(g_display, damage, None, None);
      }
    }
  }
  XDamageDestroy(g_display, damage);
  XSync(g_display, False);
  return reports;
}

// Pixels of the window in a circle's awake colour, or -1 if it cannot be read.
int awakePixels(Window window) {
  const auto image = testsupport::capture(g_display, window);
  if (!image) return -1;
  int awake = 0;
  for (const testsupport::Rgb pixel : image->pixels) awake += testsupport::isAwakeColour(pixel);
  return awake;
}

// Waits until no circle on screen shows its awake colour: every one asleep.
bool waitForRest(Window window) {
  const auto startAt = Clock::now();
  while (Clock::now() - startAt < REST_TIMEOUT) {
    if (awakePixels(window) == 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

enum class Scene { Empty, FortyResting, ThreeApart, Unmapped, FloodedAtOnePoint };

// Left clicks at each point of the window, one after another.
bool clickAt(Window window, const std::vector<std::pair<int, int>>& points) {
  std::vector<std::string> clicks;
  for (const auto& [x, y] : points) {
    clicks.insert(clicks.end(), {"mousemove", "--window", std::to_string(window),
                                 std::to_string(x), std::to_string(y), "click", "1"});
  }
  return xdotool(clicks);
}

// Builds the scene on the program's window; false, with the reason in `why`, if it did not
// come about.
bool makeScene(const Program& program, Scene scene, std::string& why) {
  std::vector<std::pair<int, int>> points;
  if (scene == Scene::FortyResting) {
    // Two rows of twenty along the floor's half of the window: 40 circles pile up there.
    for (int i = 0; i < 40; ++i) points.emplace_back(30 + (i % 20) * 50, i < 20 ? 450 : 250);
  }
  if (scene == Scene::ThreeApart) {
    // So far apart that even two of the largest (radius 100 px) cannot touch.
    points = {{200, 600}, {512, 600}, {824, 600}};
  }
  if (!points.empty() && (!clickAt(program.window, points) || !waitForRest(program.window))) {
    why = "the circles did not come to rest";
    return false;
  }
  if (scene == Scene::FloodedAtOnePoint &&
      testsupport::runToEnd(testsupport::xdotoolClicksAt(program.window, 512, 300, 2000),
                            g_environment, 120s) != "exit status 0") {
    why = "xdotool failed";
    return false;
  }
  if (scene == Scene::Unmapped) testsupport::unmap(g_display, program.window);
  return true;
}

void idle(benchmark::State& state, std::vector<std::string> argv, std::string className,
          Scene scene) {
  for (auto _ : state) {
    auto program = start(argv, className);
    if (!program) {
      state.SkipWithError("the program did not show its window");
      return;
    }
    std::string why;
    if (!makeScene(*program, scene, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    std::this_thread::sleep_for(WARM_UP);
    const pid_t pid = program->process->pid();
    const auto cpuBefore = processCpuSeconds(pid);
    const std::uint64_t swapsBefore = program->swaps();
    const auto startAt = Clock::now();
    // An unmapped window shows nothing to report.
    const int reports = scene == Scene::Unmapped
                            ? (std::this_thread::sleep_for(MEASURE), 0)
                            : damageReports(program->window, MEASURE);
    const double wall = secondsSince(startAt);
    const auto cpuAfter = processCpuSeconds(pid);
    const std::uint64_t swaps = program->swaps() - swapsBefore;
    if (!cpuBefore || !cpuAfter) {
      state.SkipWithError("the program ended");
      return;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_core_pct"] = 100 * (*cpuAfter - *cpuBefore) / wall;
    state.counters["swaps"] = static_cast<double>(swaps);
    state.counters["fps"] = static_cast<double>(swaps) / wall;
    state.counters["seconds"] = wall;
    if (scene != Scene::Unmapped) {
      state.counters["damage_reports"] = reports;
      state.counters["awake_pixels_after"] = awakePixels(program->window);
    }
    state.counters["peak_rss_mib"] = peakRssMiB(pid);
  }
}

enum class Spot { Point, Spread };
enum class Ending { Escape, Close };

void flood(benchmark::State& state, Spot spot, int releases, Ending ending) {
  for (auto _ : state) {
    auto program = start({BALLPIT_EXECUTABLE}, "ballpit");
    if (!program) {
      state.SkipWithError("ballpit did not show its window");
      return;
    }
    bool sent = true;
    if (spot == Spot::Point) {
      const auto argv = testsupport::xdotoolClicksAt(program->window, 512, 300, releases);
      sent = testsupport::runToEnd(argv, g_environment, 600s) == "exit status 0";
    } else {
      for (int done = 0; sent && done < releases; done += FLOOD_CHUNK) {
        const auto argv = testsupport::xdotoolClicksSpread(program->window, FLOOD_CHUNK);
        sent = testsupport::runToEnd(argv, g_environment, 600s) == "exit status 0";
      }
    }
    if (!sent) {
      state.SkipWithError("xdotool failed");
      return;
    }
    testsupport::Process& process = *program->process;
    const double peakBefore = peakRssMiB(process.pid());
    if (ending == Ending::Escape) {
      if (!xdotool({"key", "Escape"})) {
        state.SkipWithError("xdotool failed");
        return;
      }
    } else {
      testsupport::sendDeleteWindow(g_display, program->window);
    }
    const auto sentAt = Clock::now();
    while (process.running() && Clock::now() - sentAt < 60s) std::this_thread::sleep_for(1ms);
    const double latency = secondsSince(sentAt);
    const std::string how = process.waitForExit(0ms);
    if (how != "exit status 0") {
      state.SkipWithError(("ballpit ended with " + how).c_str());
      return;
    }
    state.SetIterationTime(latency);
    state.counters["latency_ms"] = 1000 * latency;
    state.counters["peak_rss_mib"] = peakBefore;
    state.counters["releases"] = releases;
  }
}

void registerAll() {
  const std::vector<std::string> ballpit{BALLPIT_EXECUTABLE};
  const std::vector<std::string> baseline{BALLPIT_STARTUP_BASELINE, "--paced"};
  const auto idleCase = [](const char* name, std::vector<std::string> argv, const char* className,
                           Scene scene) {
    benchmark::RegisterBenchmark(name, idle, argv, std::string(className), scene)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  };
  idleCase("idle/ballpit/empty", ballpit, "ballpit", Scene::Empty);
  idleCase("idle/ballpit/40_resting", ballpit, "ballpit", Scene::FortyResting);
  idleCase("idle/ballpit/3_apart", ballpit, "ballpit", Scene::ThreeApart);
  idleCase("idle/ballpit/unmapped", ballpit, "ballpit", Scene::Unmapped);
  idleCase("idle/ballpit/flooded_at_one_point", ballpit, "ballpit", Scene::FloodedAtOnePoint);
  idleCase("idle/baseline/empty", baseline, "ballpit_baseline", Scene::Empty);
  idleCase("idle/baseline/unmapped", baseline, "ballpit_baseline", Scene::Unmapped);

  for (const auto& [spot, spotName] : {std::pair{Spot::Point, "point"},
                                       std::pair{Spot::Spread, "spread"}}) {
    for (const int releases : {2000, 20000}) {
      for (const auto& [ending, endingName] : {std::pair{Ending::Escape, "escape"},
                                               std::pair{Ending::Close, "close"}}) {
        const std::string name = std::string("flood/") + spotName + "/" +
                                 std::to_string(releases) + "/" + endingName;
        benchmark::RegisterBenchmark(name.c_str(), flood, spot, releases, ending)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const auto server = bench::startBenchmarksWithX<bench::PrivateXServer>(argc, argv);
  if (server == nullptr) return 1;
  bench::g_display = bench::openDisplay(*server);
  if (bench::g_display == nullptr) return 1;
  bench::g_environment = testsupport::environmentWithDisplay(server->display());
  bench::registerAll();
  bench::runBenchmarks();
  XCloseDisplay(bench::g_display);
  return 0;
}
