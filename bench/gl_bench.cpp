// Drawing with OpenGL in a real window, timed to glFinish: ballpit's batch (the app's draw
// through the canvas and GlBackend) against the plain immediate-mode way of drawing the same
// picture (ImmediateRenderer: push, translate, rotate, one triangle fan per disc, pop, the
// overlay blended on for just its fan, a colour-only clear), and the same batch through
// ShaderBackend in a window of its own with a 3.2 core-profile context, as the window opens it
// by default, its pixels compared with GlBackend's.
//
// Needs a display; without DISPLAY it starts its own Xvfb. Real time is the wall time of a
// frame up to glFinish. CPU time is the whole process's, every thread (the software
// renderer's workers do most of the work); main_cpu_us is the main thread's alone.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_main.h"
#include "immediate_renderer.h"
#include "ballpit/platform/app_window.h"
#include "platform/drawing_context.h"
#include "platform/gl_backend.h"
#include "platform/shader_backend.h"
#include "platform/window_hints.h"
#include "ballpit/platform/graphics.h"
#include "scene.h"
#include "x_server.h"

namespace bench {
namespace {

std::vector<unsigned char> readPixels() {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT * 4);
  glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// What a frame of ballpit draws with, as the window's run loop sets it up, every frame drawn
// whether it repeats the last or not: the canvas and a backend made of `args`.
template <typename Backend>
struct BallpitRenderer {
  template <typename... Args>
  explicit BallpitRenderer(Args... args) : backend(args...) {
    drawing.gate().setEnabled(false);
  }

  Backend backend;
  platform::DrawingContext drawing{backend, {WINDOW_WIDTH, WINDOW_HEIGHT}};

  void frame(SandboxApp& app) {
    platform::setCurrentDrawingContext(&drawing);
    drawing.beginFrame();
    app.draw();
    drawing.endFrame();
    glFinish();
    platform::setCurrentDrawingContext(nullptr);
  }
};

struct PlainRenderer {
  ImmediateRenderer immediate;

  void frame(SandboxApp& app) {
    immediate.frame(app, WINDOW_WIDTH, WINDOW_HEIGHT);
    glFinish();
  }
};

double threadCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Frames of `renderer` for as long as the benchmark asks, with the main thread's CPU time and
// the frame rate beside the process's CPU time, which the benchmark measures itself.
template <typename Renderer>
void timeFrames(benchmark::State& state, Renderer& renderer, SandboxApp& app) {
  renderer.frame(app);
  const double mainStart = threadCpuUs();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state) renderer.frame(app);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  state.counters["main_cpu_us"] =
      benchmark::Counter(threadCpuUs() - mainStart, benchmark::Counter::kAvgIterations);
  state.counters["fps"] = static_cast<double>(state.iterations()) / wall.count();
}

// The scenes, made once and kept, so that both renderers draw the very same discs.
std::map<std::pair<int, DiscPlacement>, std::unique_ptr<SandboxApp>>& scenes() {
  static std::map<std::pair<int, DiscPlacement>, std::unique_ptr<SandboxApp>> made;
  return made;
}

SandboxApp& discs(int count, DiscPlacement placement) {
  auto& slot = scenes()[{count, placement}];
  if (!slot) slot = discScene(count, 7, placement);
  return *slot;
}

template <typename Backend>
void countDrawing(benchmark::State& state, int count, BallpitRenderer<Backend>& renderer) {
  const platform::FrameStats stats = renderer.drawing.canvas().lastFrameStats();
  state.counters["circles"] = count;
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["blended_draw_calls"] = static_cast<double>(stats.blendedDrawCalls);
  state.counters["vertices"] = static_cast<double>(stats.vertices);
}

void drawBallpit(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  BallpitRenderer<platform::GlBackend> renderer;
  timeFrames(state, renderer, app);
  countDrawing(state, count, renderer);
}

// The window of the shader renderer's core-profile context; made in main.
GLFWwindow* g_shaderWindow = nullptr;

// `window`'s context is current while this lives; the one before it is current again after.
class CurrentContext {
 public:
  explicit CurrentContext(GLFWwindow* window) : previous_(glfwGetCurrentContext()) {
    glfwMakeContextCurrent(window);
  }
  ~CurrentContext() { glfwMakeContextCurrent(previous_); }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

 private:
  GLFWwindow* previous_;
};

// How many pixels differ in any channel.
double differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    if (!std::equal(&a[i], &a[i + 4], &b[i])) ++count;
  }
  return static_cast<double>(count);
}

void drawShaders(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  // GlBackend's frame in the window's own context, for the pixels.
  BallpitRenderer<platform::GlBackend> fixed;
  fixed.frame(app);
  const std::vector<unsigned char> reference = readPixels();

  const CurrentContext core(g_shaderWindow);
  BallpitRenderer<platform::ShaderBackend> renderer(platform::GlslVersion::Core150);
  if (!renderer.backend.ready()) {
    state.SkipWithError(renderer.backend.error().c_str());
    return;
  }
  timeFrames(state, renderer, app);
  countDrawing(state, count, renderer);
  state.counters["pixels_differing_from_fixed_function"] = differingPixels(readPixels(), reference);
}

void drawImmediate(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  PlainRenderer renderer;
  timeFrames(state, renderer, app);
  const std::vector<unsigned char> reference = readPixels();

  // The same picture? Compare ballpit's frame channel by channel.
  BallpitRenderer<platform::GlBackend> ballpit;
  ballpit.frame(app);
  const std::vector<unsigned char> ours = readPixels();
  std::size_t offByMoreThanOne = 0;
  int largest = 0;
  for (std::size_t i = 0; i < ours.size(); i += 4) {
    int pixelLargest = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      pixelLargest = std::max(pixelLargest, std::abs(ours[i + c] - reference[i + c]));
    }
    if (pixelLargest > 1) ++offByMoreThanOne;
    largest = std::max(largest, pixelLargest);
  }
  state.counters["circles"] = count;
  state.counters["draw_calls"] = renderer.immediate.beginEndPairs();
  state.counters["pixels_off_by_more_than_1"] = static_cast<double>(offByMoreThanOne);
  state.counters["largest_channel_difference"] = largest;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const auto server = bench::startBenchmarksWithX<bench::PrivateXServer>(argc, argv);
  if (server == nullptr) return 1;
  // The app's own window and context, the fixed-function renderer's whatever the environment
  // asks for; without one, setupOpenGL ends the process.
  setenv("BALLPIT_RENDERER", "fixed", 1);
  platform::AppWindow window;
  platform::setupOpenGL(window, bench::WINDOW_WIDTH, bench::WINDOW_HEIGHT, 0);
  platform::setVerticalSync(false);
  benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  benchmark::AddCustomContext("gl_version", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  // The shader renderer's window beside it, of the same format and size.
  platform::applyWindowHints("ballpit_bench_shaders", platform::Renderer::Shaders);
  bench::g_shaderWindow =
      glfwCreateWindow(bench::WINDOW_WIDTH, bench::WINDOW_HEIGHT, "", nullptr, nullptr);
  if (bench::g_shaderWindow == nullptr) {
    std::fprintf(stderr, "no window with a 3.2 core-profile context\n");
    return 1;
  }
  {
    const bench::CurrentContext core(bench::g_shaderWindow);
    benchmark::AddCustomContext("gl_version_shaders",
                                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  }
  using bench::DiscPlacement;
  const std::pair<int, DiscPlacement> cases[] = {{100, DiscPlacement::Inside},
                                                 {1000, DiscPlacement::Inside},
                                                 {10000, DiscPlacement::Inside},
                                                 {1000, DiscPlacement::Anywhere}};
  for (const auto& [count, placement] : cases) {
    std::string n;
    if (placement == DiscPlacement::Anywhere) n += "edges/";
    n += std::to_string(count);
    benchmark::RegisterBenchmark(("draw/ballpit/" + n).c_str(), bench::drawBallpit, count,
                                 placement)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("draw/immediate/" + n).c_str(), bench::drawImmediate, count,
                                 placement)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("draw/shaders/" + n).c_str(), bench::drawShaders, count,
                                 placement)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
  }
  bench::runBenchmarks();
  bench::scenes().clear();
  glfwDestroyWindow(bench::g_shaderWindow);
  return 0;
}
