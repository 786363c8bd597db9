// What a frame costs after a flood of clicks: every circle added before one frame, all at one
// point (the worst arrangement: each disc starts inside every other, and they stay stacked in
// one column pressed into each other) or spread over a grid,
// then the frames that follow, each one update and one draw on a backend that keeps nothing.
//
// The `any` rows add the circles past the app's limit, to show what the limit is chosen
// against; the `app` rows send the releases through SandboxApp::mouseReleased, which keeps
// at most SandboxApp::MAX_CIRCLES of them. Each run is a fresh flood; the counters give the
// median, 90th percentile and worst wall time of its frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "null_backend.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/random.h"
#include "platform/drawing_context.h"
#include "scene.h"

namespace bench {
namespace {

// Five seconds of frames at 60 Hz: the pile's first violent frames and its jam afterwards.
constexpr int FLOOD_FRAMES = 300;
constexpr float POINT_X_PX = 512;
constexpr float POINT_Y_PX = 384;

enum class Arrangement { Point, Spread };
enum class Route { Any, App };

struct Flood {
  Arrangement arrangement;
  Route route;
  int releases;
};

// Release i: the window's middle, or the grid that the real-window floods click on
// (testsupport::xdotoolClicksSpread), whose first hundred places are spread over the window.
Spawn releaseAt(const Flood& flood, int i) {
  if (flood.arrangement == Arrangement::Point) return {POINT_X_PX, POINT_Y_PX, 1};
  return {static_cast<float>(40 + (i * 137) % 944), static_cast<float>(40 + (i * 89) % 600), 1};
}

void floodFrames(benchmark::State& state, Flood flood) {
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<std::size_t>(FLOOD_FRAMES) * 16);
  std::size_t circles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::setViewSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    platform::seedRandom(1);
    SandboxApp app;
    app.setup();
    app.update();
    app.update();
    for (int i = 0; i < flood.releases; ++i) {
      const Spawn at = releaseAt(flood, i);
      if (flood.route == Route::App) {
        app.mouseReleased(static_cast<int>(at.xPx), static_cast<int>(at.yPx), 0);
      } else {
        addCircle(app, {at.xPx, at.yPx, platform::random(1, 5)});
      }
    }
    circles = app.circles.size();
    testsupport::NullBackend backend;
    platform::DrawingContext drawing(backend, {WINDOW_WIDTH, WINDOW_HEIGHT});
    drawing.gate().setEnabled(false);
    platform::setCurrentDrawingContext(&drawing);
    state.ResumeTiming();
    for (int frame = 0; frame < FLOOD_FRAMES; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      app.update();
      drawing.beginFrame();
      app.draw();
      drawing.endFrame();
      frameMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    state.PauseTiming();
    platform::setCurrentDrawingContext(nullptr);
    state.ResumeTiming();
  }
  std::sort(frameMs.begin(), frameMs.end());
  const auto at = [&](double fraction) {
    return frameMs[static_cast<std::size_t>(fraction * static_cast<double>(frameMs.size() - 1))];
  };
  state.counters["circles"] = static_cast<double>(circles);
  state.counters["median_ms"] = at(0.5);
  state.counters["p90_ms"] = at(0.9);
  state.counters["max_ms"] = frameMs.back();
}

// Google Benchmark's own main runs them.
[[maybe_unused]] const bool registered = [] {
  const auto add = [](const std::string& name, Flood flood) {
    benchmark::RegisterBenchmark(name.c_str(), floodFrames, flood)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  for (const auto& [arrangement, name] :
       {std::pair{Arrangement::Point, "point"}, std::pair{Arrangement::Spread, "spread"}}) {
    for (const int n : {100, 120, 150, 200}) {
      add("flood/" + std::string(name) + "/any/" + std::to_string(n),
          {arrangement, Route::Any, n});
    }
    for (const int n : {2000, 20000}) {
      add("flood/" + std::string(name) + "/app/" + std::to_string(n),
          {arrangement, Route::App, n});
    }
  }
  return true;
}();

}  // namespace
}  // namespace bench
