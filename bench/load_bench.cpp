// The whole program under load, measured from outside as its user pays for it, on a private
// Xvfb (whose swap never waits and whose refresh rate reads 0):
//   idle/...   CPU time of every thread of the process over wall time, in % of one core, and
//              frames per second counted from the X server's damage reports, for ballpit
//              with an empty window, with 40 resting circles, unmapped, and at its limit
//              after 2,000 releases at one point (the worst pile), beside the idle baseline
//              (ballpit_startup_baseline --paced) showing its empty window at 60 Hz;
//   flood/...  floods of 2,000 and 20,000 releases at one point and spread over the window,
//              then Escape or a window-system close: the time from the moment the key or the
//              close request has been sent to the end of the process (the manual time), its
//              exit status and its peak resident memory (VmHWM).
// One iteration is one process; floods run once (scripts/bench does not repeat them).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "x_server.h"
#include "x_session.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto MEASURE = 5s;
constexpr auto WARM_UP = 2s;
constexpr int FLOOD_CHUNK = 1000;  // spread clicks per xdotool run, to keep its command line short

Display* g_display = nullptr;
std::vector<std::string> g_environment;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// utime + stime of every thread of the process, in seconds.
double processCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory of the process so far, in MiB.
double peakRssMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// A program started on the server, with its window found and showing a first frame.
struct Program {
  std::unique_ptr<testsupport::Process> process;
  Window window = 0;
};

std::optional<Program> start(const std::vector<std::string>& argv, const std::string& className) {
  Program program;
  program.process = std::make_unique<testsupport::Process>(argv, g_environment);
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

// Frames the window shows during `span`: every frame's image damages it once, and each
// report is answered by clearing the damage before the next frame arrives.
double framesPerSecond(Window window, std::chrono::milliseconds span) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XDamageQueryExtension(g_display, &eventBase, &errorBase)) return 0;
  const Damage damage = XDamageCreate(g_display, window, XDamageReportNonEmpty);
  XSync(g_display, False);
  // Damage from before the count started.
  while (XPending(g_display) > 0) {
    XEvent event;
    XNextEvent(g_display, &event);
  }
  XDamageSubtract(g_display, damage, None, None);
  XSync(g_display, False);
  int frames = 0;
  const auto startAt = Clock::now();
  while (Clock::now() - startAt < span) {
    pollfd fd{ConnectionNumber(g_display), POLLIN, 0};
    poll(&fd, 1, 1);
    while (XPending(g_display) > 0) {
      XEvent event;
      XNextEvent(g_display, &event);
      if (event.type == eventBase + XDamageNotify) {
        ++frames;
        XDamageSubtract(g_display, damage, None, None);
      }
    }
  }
  const double seconds = secondsSince(startAt);
  XDamageDestroy(g_display, damage);
  XSync(g_display, False);
  return frames / seconds;
}

// Waits until the window shows the same picture twice, a second apart: everything at rest.
bool waitForRest(Window window, std::chrono::seconds timeout) {
  const auto startAt = Clock::now();
  auto previous = testsupport::capture(g_display, window);
  while (Clock::now() - startAt < timeout) {
    std::this_thread::sleep_for(1s);
    auto now = testsupport::capture(g_display, window);
    if (previous && now && previous->pixels == now->pixels) return true;
    previous = std::move(now);
  }
  return false;
}

enum class Scene { Empty, FortyResting, Unmapped, FloodedAtOnePoint };

void idle(benchmark::State& state, std::vector<std::string> argv, std::string className,
          Scene scene) {
  for (auto _ : state) {
    auto program = start(argv, className);
    if (!program) {
      state.SkipWithError("the program did not show its window");
      return;
    }
    if (scene == Scene::FortyResting) {
      // Two rows of twenty along the floor's half of the window: 40 circles lie still there.
      std::vector<std::string> clicks;
      for (int i = 0; i < 40; ++i) {
        clicks.insert(clicks.end(), {"mousemove", "--window", std::to_string(program->window),
                                     std::to_string(30 + (i % 20) * 50),
                                     std::to_string(i < 20 ? 450 : 250), "click", "1"});
      }
      if (!xdotool(clicks) || !waitForRest(program->window, 60s)) {
        state.SkipWithError("the 40 circles did not come to rest");
        return;
      }
    }
    if (scene == Scene::FloodedAtOnePoint &&
        testsupport::runToEnd(testsupport::xdotoolClicksAt(program->window, 512, 300, 2000),
                              g_environment, 120s) != "exit status 0") {
      state.SkipWithError("xdotool failed");
      return;
    }
    if (scene == Scene::Unmapped) {
      XUnmapWindow(g_display, program->window);
      XSync(g_display, False);
    }
    std::this_thread::sleep_for(WARM_UP);
    const pid_t pid = program->process->pid();
    const double cpuBefore = processCpuSeconds(pid);
    const auto startAt = Clock::now();
    // An unmapped window shows nothing to count.
    const double fps = scene == Scene::Unmapped
                           ? (std::this_thread::sleep_for(MEASURE), 0.0)
                           : framesPerSecond(program->window, MEASURE);
    const double wall = secondsSince(startAt);
    const double cpu = processCpuSeconds(pid) - cpuBefore;
    state.SetIterationTime(wall);
    state.counters["cpu_core_pct"] = 100 * cpu / wall;
    if (scene != Scene::Unmapped) state.counters["fps"] = fps;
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::PrivateXServer server;
  bench::g_display = bench::openDisplay(server, "ballpit_bench_load");
  if (bench::g_display == nullptr) return 1;
  bench::g_environment = testsupport::environmentWithDisplay(server.display());
  bench::registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  XCloseDisplay(bench::g_display);
  return 0;
}
