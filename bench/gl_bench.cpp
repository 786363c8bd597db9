// Drawing with OpenGL in a real window, timed to glFinish: ballpit's batch (the app's draw
// through the canvas and GlBackend) against the plain immediate-mode way of drawing the same
// picture (ImmediateRenderer: push, translate, rotate, one triangle fan per disc, pop, the
// overlay blended on for just its fan, a colour-only clear).
//
// Needs a display; without DISPLAY it starts its own Xvfb. Real time is the wall time of a
// frame up to glFinish. CPU time is the whole process's, every thread (the software
// renderer's workers do most of the work); main_cpu_us is the main thread's alone.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <time.h>

#include <algorithm>
#include <chrono>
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
// whether it repeats the last or not.
struct BallpitRenderer {
  BallpitRenderer() { drawing.gate().setEnabled(false); }

  platform::GlBackend backend;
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

void drawBallpit(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  BallpitRenderer renderer;
  timeFrames(state, renderer, app);
  const platform::FrameStats stats = renderer.drawing.canvas().lastFrameStats();
  state.counters["circles"] = count;
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["blended_draw_calls"] = static_cast<double>(stats.blendedDrawCalls);
  state.counters["vertices"] = static_cast<double>(stats.vertices);
}

void drawImmediate(benchmark::State& state, int count, DiscPlacement placement) {
  SandboxApp& app = discs(count, placement);
  PlainRenderer renderer;
  timeFrames(state, renderer, app);
  const std::vector<unsigned char> reference = readPixels();

  // The same picture? Compare ballpit's frame channel by channel.
  BallpitRenderer ballpit;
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
  // The app's own window and context; without one, setupOpenGL ends the process.
  platform::AppWindow window;
  platform::setupOpenGL(window, bench::WINDOW_WIDTH, bench::WINDOW_HEIGHT, 0);
  platform::setVerticalSync(false);
  benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  benchmark::AddCustomContext("gl_version", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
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
  }
  bench::runBenchmarks();
  bench::scenes().clear();
  return 0;
}
