// An LD_PRELOAD shim for the frame-cost benchmark: after every glfwSwapBuffers it writes the
// frame count and the process's CPU time (every thread), the swapping thread's and the wall
// clock into the FrameClock file named by BALLPIT_FRAME_CLOCK. It also replaces the seed of
// rand() by BALLPIT_FRAME_SEED, so that programs seeded from the clock make the same circles.
// Without the variables it only forwards.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

#include "clock_ns.h"
#include "frame_clock.h"
#include "shared_file.h"

struct GLFWwindow;

namespace {

void record(bench::FrameClock& clock) {
  const std::uint64_t sequence = clock.sequence.load(std::memory_order_relaxed);
  clock.sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  clock.frames.fetch_add(1, std::memory_order_relaxed);
  clock.processCpuNs.store(bench::nanosecondsOn(CLOCK_PROCESS_CPUTIME_ID),
                           std::memory_order_relaxed);
  clock.mainThreadCpuNs.store(bench::nanosecondsOn(CLOCK_THREAD_CPUTIME_ID),
                              std::memory_order_relaxed);
  clock.wallNs.store(bench::nanosecondsOn(CLOCK_MONOTONIC), std::memory_order_relaxed);
  clock.sequence.store(sequence + 2, std::memory_order_release);
}

}  // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
  using Swap = void (*)(GLFWwindow*);
  static const auto swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
  static bench::FrameClock* const clock =
      bench::mapSharedFileNamedIn<bench::FrameClock>(bench::FRAME_CLOCK_FILE_ENV);
  swap(window);
  if (clock != nullptr) record(*clock);
}

extern "C" void srand(unsigned seed) {
  using Seed = void (*)(unsigned);
  static const auto realSrand = reinterpret_cast<Seed>(dlsym(RTLD_NEXT, "srand"));
  if (const char* fixed = std::getenv(bench::FRAME_SEED_ENV)) {
    seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
  }
  realSrand(seed);
}
