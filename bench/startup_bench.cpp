// Start-up: from spawning a process to its first frame on screen, for the real ballpit binary
// and for a minimal GLFW program that opens the same window and swaps once.
//
// Nothing in either program reports: the first frame is recognised from outside by reading
// the window's pixels as the X server holds them, polled every POLL_INTERVAL. For ballpit
// that is the white instruction line, for the baseline its clear colour. One iteration is one
// process; run with repetitions and random interleaving (scripts/bench does) for medians.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "startup_colours.h"
#include "x_server.h"
#include "x_session.h"

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto POLL_INTERVAL = 100us;
constexpr auto TIMEOUT = 20s;

Display* g_display = nullptr;

// The top-level window of process `pid`, if it has one yet. Only the _NET_WM_PID of each is
// read, one request per window and poll, where the tests' findWindow also asks for the map
// state and the class.
std::optional<Window> findWindow(pid_t pid) {
  for (const Window window : testsupport::topLevelWindows(g_display)) {
    if (testsupport::windowPid(g_display, window) == pid) return window;
  }
  return std::nullopt;
}

// Whether the pixels of `patch` in `window` pass `test`; false when they cannot be read. A
// small patch rather than the whole window, which would take far longer than POLL_INTERVAL.
bool patchShows(Window window, testsupport::PixelBox patch,
                const std::function<bool(const testsupport::Image&)>& test) {
  const auto image = testsupport::capture(g_display, window, patch);
  return image && test(*image);
}

// The instruction line's first words: glyph rows 737 to 750 from x = 20 on.
bool showsInstructionLine(Window window) {
  return patchShows(window, {20, 736, 139, 751}, [](const testsupport::Image& image) {
    return std::ranges::find(image.pixels, testsupport::WHITE) != image.pixels.end();
  });
}

bool showsBaselineClear(Window window) {
  return patchShows(window, {500, 380, 515, 395}, [](const testsupport::Image& image) {
    const testsupport::Rgb expected{static_cast<std::uint8_t>(BASELINE_CLEAR.r),
                                    static_cast<std::uint8_t>(BASELINE_CLEAR.g),
                                    static_cast<std::uint8_t>(BASELINE_CLEAR.b)};
    return std::ranges::all_of(image.pixels,
                               [&](testsupport::Rgb pixel) { return pixel == expected; });
  });
}

// Its own posix_spawn rather than the tests' Process: that one adds pipes and a reader thread
// to every start, inside the timed span.
pid_t spawn(const char* path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

void startup(benchmark::State& state, const char* path, bool (*firstFrame)(Window)) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(path);
    if (pid <= 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    std::optional<Window> window;
    bool shown = false;
    while (!shown && Clock::now() - start < TIMEOUT) {
      if (!window) window = findWindow(pid);
      shown = window && firstFrame(*window);
      if (!shown) std::this_thread::sleep_for(POLL_INTERVAL);
    }
    const Clock::time_point end = Clock::now();
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!shown) {
      state.SkipWithError("the first frame did not appear");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const auto server = bench::startBenchmarksWithX<bench::PrivateXServer>(argc, argv);
  if (server == nullptr) return 1;
  bench::g_display = bench::openDisplay(*server);
  if (bench::g_display == nullptr) return 1;
  benchmark::RegisterBenchmark("startup/ballpit", bench::startup, BALLPIT_EXECUTABLE,
                               bench::showsInstructionLine)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("startup/glfw_minimal", bench::startup,
                               BALLPIT_STARTUP_BASELINE, bench::showsBaselineClear)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  bench::runBenchmarks();
  XCloseDisplay(bench::g_display);
  return 0;
}
