// The CPU benchmarks: the app's step beside Box2D's bare step on identical scenes, the frame
// work outside the step, and the heap allocations of a steady frame.
//
// A step benchmark keeps two worlds of one scene, the app's and a bare b2World built from the
// same spawns, and steps them in lockstep, so both always go through the same states; a hash
// of the states is compared before and after every run and shown in the label. The scenes
// live on from run to run: later repetitions see later frames of the same scene. Run with
// repetitions (scripts/bench does) and compare the medians of the `ratio` counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "bench_main.h"
#include "lockstep.h"
#include "null_backend.h"
#include "platform/drawing_context.h"
#include "scene.h"

namespace bench {
namespace {

using testsupport::AllocationCount;
using testsupport::allocationsSoFar;
using testsupport::NullBackend;

// Frames per run of a step benchmark: a fixed number, so that every run of scripts/bench
// takes the scenes through the same sequence of states.
constexpr int STEP_FRAMES = 60;
// Frames run before counting allocations, so that every buffer has reached its size.
constexpr int WARM_FRAMES = 10;
constexpr int COUNTED_FRAMES = 60;

std::string hashLabel(const b2World& world) {
  char text[32];
  std::snprintf(text, sizeof text, "state %016llx",
                static_cast<unsigned long long>(stateHash(world)));
  return text;
}

void sceneCounters(benchmark::State& state, const SceneSpec& spec, int sleeping) {
  state.counters["circles"] = spec.circles;
  state.counters["asleep"] = sleeping;
  state.counters["jammed"] = overfills(spec) ? 1 : 0;
}

// One frame's drawing as the window's run loop does it.
void drawFrame(platform::DrawingContext& drawing, SandboxApp& app) {
  drawing.beginFrame();
  app.draw();
  drawing.endFrame();
}

// The scenes of the step benchmarks, built once and kept: each run goes on from where the
// previous one left them, with the two worlds always in the same state.
struct ScenePair {
  explicit ScenePair(const SceneSpec& spec)
      : app(spec), bare(app.spawns, spec.settleFrames) {}
  AppScene app;
  BareScene bare;
};

ScenePair& cachedPair(const SceneSpec& spec) {
  static std::map<std::pair<int, bool>, std::unique_ptr<ScenePair>> cache;
  auto& slot = cache[std::make_pair(spec.circles, spec.smallOnly)];
  if (!slot) slot = std::make_unique<ScenePair>(spec);
  return *slot;
}

// PhysicsWorld::update (through SandboxApp::update, as the run loop calls it) against a bare
// b2World::Step with the same arguments, frame by frame in lockstep on two worlds in the
// same state, the order swapped every frame. Each call is timed on the thread's CPU clock.
void stepPair(benchmark::State& state, SceneSpec spec) {
  ScenePair& pair = cachedPair(spec);
  b2World& ballpitWorld = *pair.app.app.box2d.getWorld();
  if (stateHash(ballpitWorld) != stateHash(pair.bare.world)) {
    state.SkipWithError("the two worlds are not in the same state");
    return;
  }
  const LockstepSeconds seconds = runInLockstep(
      state, [&] { pair.app.app.update(); }, [&] { pair.bare.step(); });
  const double ballpitS = seconds.first;
  const double box2dS = seconds.second;
  if (stateHash(ballpitWorld) != stateHash(pair.bare.world)) {
    state.SkipWithError("the two worlds went apart");
    return;
  }
  using benchmark::Counter;
  state.SetLabel(hashLabel(ballpitWorld));
  state.counters["ballpit_us"] = Counter(1e6 * ballpitS, Counter::kAvgIterations);
  state.counters["box2d_us"] = Counter(1e6 * box2dS, Counter::kAvgIterations);
  state.counters["ratio"] = box2dS > 0 ? ballpitS / box2dS : 0;
  sceneCounters(state, spec, sleepingBodies(ballpitWorld));
}

// Everything a frame does besides b2World::Step: each circle reads its body (position,
// angle, sleep state) and records its disc, then the instruction line; the batch is handed
// to a backend that keeps nothing.
void frameCpu(benchmark::State& state, SandboxApp& app, int circles) {
  NullBackend backend;
  platform::DrawingContext drawing(backend, {WINDOW_WIDTH, WINDOW_HEIGHT});
  // Every frame reaches the backend, the same or not: the cost of drawing alone.
  drawing.gate().setEnabled(false);
  platform::setCurrentDrawingContext(&drawing);
  drawFrame(drawing, app);
  for (auto _ : state) drawFrame(drawing, app);
  state.counters["circles"] = circles;
  state.counters["per_circle"] = benchmark::Counter(
      circles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const platform::FrameStats stats = drawing.canvas().lastFrameStats();
  state.counters["vertices"] = static_cast<double>(stats.vertices);
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  benchmark::DoNotOptimize(backend.lastX());
}

void frameCpuScene(benchmark::State& state, SceneSpec spec) {
  AppScene scene(spec);
  frameCpu(state, scene.app, spec.circles);
  state.counters["asleep"] = sleepingBodies(*scene.app.box2d.getWorld());
}

void frameCpuDiscs(benchmark::State& state, int count) {
  auto app = discScene(count, 1);
  frameCpu(state, *app, count);
  state.counters["asleep"] = sleepingBodies(*app->box2d.getWorld());
}

// Allocations of whole frames (update, then drawing) with a fixed set of circles, split into
// those made inside the step and those of everything else, and beside them the bare world's
// step, which shows what Box2D allocates by itself. Both worlds step once per frame, so they
// stay in the same state. As in the window, the canvas draws into the frame gate, which lets
// changed frames through to the backend and holds back the others; `presented` is the share
// it let through.
void allocations(benchmark::State& state, SceneSpec spec) {
  ScenePair& pair = cachedPair(spec);
  NullBackend backend;
  platform::DrawingContext drawing(backend, {WINDOW_WIDTH, WINDOW_HEIGHT});
  platform::setCurrentDrawingContext(&drawing);
  for (int i = 0; i < WARM_FRAMES; ++i) {
    pair.app.app.update();
    drawFrame(drawing, pair.app.app);
    pair.bare.step();
  }
  AllocationCount inStep;
  AllocationCount outside;
  AllocationCount bareStep;
  int presented = 0;
  const auto add = [](AllocationCount& total, AllocationCount from, AllocationCount to) {
    total.calls += to.calls - from.calls;
    total.bytes += to.bytes - from.bytes;
  };
  for (auto _ : state) {
    const AllocationCount start = allocationsSoFar();
    pair.app.app.update();
    const AllocationCount stepped = allocationsSoFar();
    drawFrame(drawing, pair.app.app);
    const AllocationCount drawn = allocationsSoFar();
    presented += drawing.lastFramePassed();
    pair.bare.step();
    const AllocationCount bare = allocationsSoFar();
    add(inStep, start, stepped);
    add(outside, stepped, drawn);
    add(bareStep, drawn, bare);
  }
  using benchmark::Counter;
  const auto perFrame = [](std::uint64_t total) {
    return Counter(static_cast<double>(total), Counter::kAvgIterations);
  };
  state.counters["frame_allocs"] = perFrame(outside.calls);
  state.counters["frame_bytes"] = perFrame(outside.bytes);
  state.counters["step_allocs"] = perFrame(inStep.calls);
  state.counters["step_bytes"] = perFrame(inStep.bytes);
  state.counters["box2d_step_allocs"] = perFrame(bareStep.calls);
  state.counters["box2d_step_bytes"] = perFrame(bareStep.bytes);
  state.counters["circles"] = spec.circles;
  state.counters["presented"] = Counter(presented, Counter::kAvgIterations);
}

enum class GateCase { HeldBack, LetThrough };

// What the frame gate adds to a frame: the discs of a world that is never stepped, so every
// frame equals the last, drawn through the gate onto a backend that keeps nothing. Held back,
// the gate compares the frame with the one shown; let through (the gate told that the
// picture was lost, before each frame), it hands the frame on and keeps a copy. Beside
// frame_cpu/discs/N, the same frames without a gate. Neither way allocates once the gate's
// copy has its size: `frame_allocs` counts them.
void gateCost(benchmark::State& state, int count, GateCase gateCase) {
  auto app = discScene(count, 1);
  NullBackend backend;
  platform::DrawingContext drawing(backend, {WINDOW_WIDTH, WINDOW_HEIGHT});
  platform::setCurrentDrawingContext(&drawing);
  drawFrame(drawing, *app);
  int presented = 0;
  const AllocationCount before = allocationsSoFar();
  for (auto _ : state) {
    if (gateCase == GateCase::LetThrough) drawing.pictureLost();
    drawFrame(drawing, *app);
    presented += drawing.lastFramePassed();
  }
  const AllocationCount after = allocationsSoFar();
  using benchmark::Counter;
  state.counters["circles"] = count;
  state.counters["vertices"] =
      static_cast<double>(drawing.canvas().lastFrameStats().vertices);
  state.counters["presented"] = Counter(presented, Counter::kAvgIterations);
  state.counters["frame_allocs"] =
      Counter(static_cast<double>(after.calls - before.calls), Counter::kAvgIterations);
  benchmark::DoNotOptimize(backend.lastX());
}

std::string sceneKey(const SceneSpec& spec) {
  return std::string(spec.smallOnly ? "small/" : "mixed/") + std::to_string(spec.circles);
}

void registerAll() {
  for (const SceneSpec& spec : standardScenes()) {
    const std::string key = sceneKey(spec);
    benchmark::RegisterBenchmark(("step/" + key).c_str(), stepPair, spec)
        ->Iterations(STEP_FRAMES)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const SceneSpec& spec : standardScenes()) {
    benchmark::RegisterBenchmark(("frame_cpu/" + sceneKey(spec)).c_str(), frameCpuScene, spec)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("frame_cpu/text_only", frameCpuScene, SceneSpec{0, false})
      ->Unit(benchmark::kMicrosecond);
  for (const int count : {100, 1000, 10000}) {
    benchmark::RegisterBenchmark(("frame_cpu/discs/" + std::to_string(count)).c_str(),
                                 frameCpuDiscs, count)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const int count : {100, 1000, 10000}) {
    for (const auto& [gateCase, caseName] : {std::pair{GateCase::HeldBack, "held_back"},
                                             std::pair{GateCase::LetThrough, "let_through"}}) {
      benchmark::RegisterBenchmark(
          (std::string("gate/") + caseName + "/discs/" + std::to_string(count)).c_str(), gateCost,
          count, gateCase)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const SceneSpec& spec : standardScenes()) {
    benchmark::RegisterBenchmark(("allocs/" + sceneKey(spec)).c_str(), allocations, spec)
        ->Iterations(COUNTED_FRAMES)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  if (!bench::startBenchmarks(argc, argv)) return 1;
  bench::registerAll();
  bench::runBenchmarks();
  return 0;
}
