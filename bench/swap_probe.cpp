// An LD_PRELOAD shim for the latency benchmark: around every glfwSwapBuffers it reads the
// pixel under the probe point from the back buffer (the frame about to be shown), lets the
// swap happen, and notes the time it returned, into the SwapProbe file named by
// BALLPIT_SWAP_PROBE. Without the variable it only forwards.
#include "swap_probe.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdint>

#include "clock_ns.h"
#include "shared_file.h"

struct GLFWwindow;

namespace {

// The program's own GLFW tells the framebuffer's height, to turn the probe's row into GL's.
void framebufferSize(GLFWwindow* window, int* width, int* height) {
  using Size = void (*)(GLFWwindow*, int*, int*);
  static const auto size = reinterpret_cast<Size>(dlsym(RTLD_DEFAULT, "glfwGetFramebufferSize"));
  *width = 0;
  *height = 0;
  if (size != nullptr) size(window, width, height);
}

// Reads without disturbing the program: the read buffer is put back, and nothing is read
// while a pack buffer would receive it instead of memory.
std::uint32_t pixelUnderProbe(GLFWwindow* window, const bench::SwapProbe& probe) {
  const int x = probe.probeX.load(std::memory_order_relaxed);
  const int y = probe.probeY.load(std::memory_order_relaxed);
  int width = 0;
  int height = 0;
  framebufferSize(window, &width, &height);
  if (x < 0 || y < 0 || x >= width || y >= height) return bench::PIXEL_UNREAD;
  GLint packBuffer = 0;
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
  if (packBuffer != 0) return bench::PIXEL_UNREAD;
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(GL_BACK);
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  return static_cast<std::uint32_t>(pixel[0]) << 16 | static_cast<std::uint32_t>(pixel[1]) << 8 |
         pixel[2];
}

void record(bench::SwapProbe& probe, std::uint32_t rgb, std::uint64_t endNs) {
  const std::uint64_t index = probe.swaps.load(std::memory_order_relaxed);
  bench::SwapRecord& slot = probe.records[index % bench::SWAP_RECORDS];
  slot.endNs.store(endNs, std::memory_order_relaxed);
  slot.rgb.store(rgb, std::memory_order_relaxed);
  probe.swaps.store(index + 1, std::memory_order_release);
}

}  // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
  using Swap = void (*)(GLFWwindow*);
  static const auto swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
  static bench::SwapProbe* const probe =
      bench::mapSharedFileNamedIn<bench::SwapProbe>(bench::SWAP_PROBE_FILE_ENV);
  if (probe == nullptr) {
    swap(window);
    return;
  }
  const std::uint32_t rgb = pixelUnderProbe(window, *probe);
  swap(window);
  record(*probe, rgb, bench::nanosecondsOn(CLOCK_MONOTONIC));
}
