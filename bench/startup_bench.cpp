// Start-up: from spawning a process to its first frame on screen, for the real ballpit binary
// and for a minimal GLFW program that opens the same window and swaps once.
//
// Nothing in either program reports: the first frame is recognised from outside by reading
// the window's pixels as the X server holds them, polled every POLL_INTERVAL. For ballpit
// that is the white instruction line, for the baseline its clear colour. One iteration is one
// process; run with repetitions and random interleaving (scripts/bench does) for medians.
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "startup_colours.h"
#include "x_server.h"

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto POLL_INTERVAL = 100us;
constexpr auto TIMEOUT = 20s;

Display* g_display = nullptr;

// A window that goes away while it is being read makes requests fail; that is a failed poll.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

std::optional<unsigned long> windowPid(Window window) {
  static const Atom pidAtom = XInternAtom(g_display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(g_display, window, pidAtom, 0, 1, False, XA_CARDINAL,
                                        &type, &format, &count, &remaining, &data);
  std::optional<unsigned long> pid;
  if (status == Success && data != nullptr && format == 32 && count == 1) {
    pid = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// The top-level window of process `pid`, if it has one yet.
std::optional<Window> findWindow(pid_t pid) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(g_display, DefaultRootWindow(g_display), &root, &parent, &children, &count) ==
      0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (windowPid(children[i]) == static_cast<unsigned long>(pid)) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

struct Patch {
  int x;
  int y;
  int width;
  int height;
};

// Whether the pixels of `patch` in `window` pass `test`; false when they cannot be read.
bool patchShows(Window window, Patch patch, const std::function<bool(XImage*)>& test) {
  XImage* image = XGetImage(g_display, window, patch.x, patch.y,
                            static_cast<unsigned>(patch.width),
                            static_cast<unsigned>(patch.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const bool shows = test(image);
  XDestroyImage(image);
  return shows;
}

unsigned long pixelOf(Rgb colour) {
  return (static_cast<unsigned long>(colour.r) << 16) |
         (static_cast<unsigned long>(colour.g) << 8) | static_cast<unsigned long>(colour.b);
}

// The instruction line's first words: glyph rows 737 to 750 from x = 20 on.
bool showsInstructionLine(Window window) {
  return patchShows(window, {20, 736, 120, 16}, [](XImage* image) {
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        if ((XGetPixel(image, x, y) & 0xffffff) == 0xffffff) return true;
      }
    }
    return false;
  });
}

bool showsBaselineClear(Window window) {
  return patchShows(window, {500, 380, 16, 16}, [](XImage* image) {
    const unsigned long expected = pixelOf(BASELINE_CLEAR);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        if ((XGetPixel(image, x, y) & 0xffffff) != expected) return false;
      }
    }
    return true;
  });
}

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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  bench::PrivateXServer server;
  if (!server.ready()) {
    std::fprintf(stderr, "ballpit_bench_startup: %s\n", server.error().c_str());
    return 1;
  }
  XSetErrorHandler(bench::ignoreXError);
  bench::g_display = XOpenDisplay(server.display().c_str());
  if (bench::g_display == nullptr) {
    std::fprintf(stderr, "ballpit_bench_startup: cannot connect to %s\n",
                 server.display().c_str());
    return 1;
  }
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  XCloseDisplay(bench::g_display);
  return 0;
}
