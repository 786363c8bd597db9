// 500 boxes resting on an edge floor: the physics layer's step beside a bare b2World::Step of
// the same world, in lockstep (the two worlds' states are compared before and after every
// run), and the CPU side of drawing the 500 boxes, filled or as images, with its draw calls
// counted. Then the same
// comparison for a world with every kind of joint over 500 awake boxes in contact.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/geometry.h"
#include "ballpit/platform/image.h"
#include "joint_scene.h"
#include "lockstep.h"
#include "null_backend.h"
#include "platform/drawing_context.h"
#include "state_hash.h"

namespace {

constexpr int BOXES = 500;
constexpr float BOX_PX = 18;
constexpr float FLOOR_Y_PX = 740;
constexpr int SETTLE_STEPS = 20 * 30;
constexpr float TIME_STEP_S = 1.0f / 30;
constexpr std::array<platform::Vec2f, 2> FLOOR_PX{{{0, FLOOR_Y_PX}, {1024, FLOOR_Y_PX}}};

// Row-major, 50 to a row, starting just above the floor.
platform::Vec2f boxCentre(int i) {
  return {30 + static_cast<float>(i % 50) * (BOX_PX + 2),
          FLOOR_Y_PX - BOX_PX / 2 - 1 - static_cast<float>(i / 50) * (BOX_PX + 2)};
}

// The world as an application of the layer builds it.
struct LayerWorld {
  LayerWorld() {
    world.init();
    world.setGravity(0, 10);
    world.setFps(30);
    floor.setPhysics(0, 0, 0.6f);
    floor.setup(world, FLOOR_PX);
    boxes.resize(BOXES);
    for (int i = 0; i < BOXES; ++i) {
      PhysicsRect& box = boxes[static_cast<std::size_t>(i)];
      box.setPhysics(1, 0.1f, 0.6f);
      const platform::Vec2f at = boxCentre(i);
      box.setup(world, at.x, at.y, BOX_PX, BOX_PX);
    }
  }
  PhysicsWorld world;
  PhysicsEdge floor;
  std::vector<PhysicsRect> boxes;
};

// The same world made with Box2D's own calls: the floor as two one-sided chains, one each
// way, and the same boxes, fixtures and settings in the same order.
struct BareWorld {
  BareWorld() : world(b2Vec2(0, 5)) {
    world.SetAllowSleeping(true);
    world.SetGravity(b2Vec2(0, 10));
    b2BodyDef floorDef;
    b2Body* floor = world.CreateBody(&floorDef);
    std::array<b2Vec2, 2> line{};
    for (std::size_t i = 0; i < 2; ++i) {
      line[i].Set(pixelsToMetres(FLOOR_PX[i].x), pixelsToMetres(FLOOR_PX[i].y));
    }
    for (int way = 0; way < 2; ++way) {
      b2ChainShape chain;
      chain.CreateChain(line.data(), 2, 2 * line[0] - line[1], 2 * line[1] - line[0]);
      b2FixtureDef def;
      def.shape = &chain;
      def.friction = 0.6f;
      floor->CreateFixture(&def);
      std::reverse(line.begin(), line.end());
    }
    for (int i = 0; i < BOXES; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      const platform::Vec2f at = boxCentre(i);
      def.position.Set(pixelsToMetres(at.x), pixelsToMetres(at.y));
      b2PolygonShape box;
      box.SetAsBox(pixelsToMetres(BOX_PX) / 2, pixelsToMetres(BOX_PX) / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.density = 1;
      fixture.friction = 0.6f;
      fixture.restitution = 0.1f;
      world.CreateBody(&def)->CreateFixture(&fixture);
    }
  }
  void step() { world.Step(TIME_STEP_S, 40, 20); }
  b2World world;
};

struct Pair {
  Pair() {
    for (int i = 0; i < SETTLE_STEPS; ++i) {
      layer.world.update();
      bare.step();
    }
  }
  LayerWorld layer;
  BareWorld bare;
};

Pair& settledPair() {
  static const std::unique_ptr<Pair> pair = std::make_unique<Pair>();
  return *pair;
}

int sleeping(const b2World& world) {
  int count = 0;
  for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    if (b->GetType() == b2_dynamicBody && !b->IsAwake()) ++count;
  }
  return count;
}

// PhysicsWorld::update beside b2World::Step, the order swapped every frame, each call timed
// on the thread's CPU clock.
void stepResting(benchmark::State& state) {
  Pair& pair = settledPair();
  const b2World& ours = *pair.layer.world.getWorld();
  const auto hash = [](const b2World& w) {
    return testsupport::worldStateHash(w, testsupport::AwakeFlags::Hashed);
  };
  if (hash(ours) != hash(pair.bare.world)) {
    state.SkipWithError("the two worlds are not in the same state");
    return;
  }
  const bench::LockstepSeconds seconds = bench::runInLockstep(
      state, [&] { pair.layer.world.update(); }, [&] { pair.bare.step(); });
  const double layerS = seconds.first;
  const double bareS = seconds.second;
  if (hash(ours) != hash(pair.bare.world)) {
    state.SkipWithError("the two worlds went apart");
    return;
  }
  using benchmark::Counter;
  state.counters["ballpit_us"] = Counter(1e6 * layerS, Counter::kAvgIterations);
  state.counters["box2d_us"] = Counter(1e6 * bareS, Counter::kAvgIterations);
  state.counters["ratio"] = bareS > 0 ? layerS / bareS : 0;
  state.counters["asleep"] = sleeping(ours);
}

// Every box reads its body and records its filled square (and its overlay while asleep), or
// with `image` its image over the square; the batches go to a backend that keeps nothing.
void drawBoxesWith(benchmark::State& state, const platform::Image& image) {
  Pair& pair = settledPair();
  for (PhysicsRect& box : pair.layer.boxes) box.setImage(image);
  testsupport::NullBackend backend;
  platform::DrawingContext drawing(backend, {1024, 768});
  // Every frame reaches the backend, though each repeats the last.
  drawing.gate().setEnabled(false);
  platform::setCurrentDrawingContext(&drawing);
  const auto frame = [&] {
    drawing.beginFrame();
    pair.layer.floor.draw();
    for (PhysicsRect& box : pair.layer.boxes) box.draw();
    drawing.endFrame();
  };
  for (auto _ : state) frame();
  platform::setCurrentDrawingContext(nullptr);
  for (PhysicsRect& box : pair.layer.boxes) box.setImage(platform::Image());
  const platform::FrameStats stats = drawing.canvas().lastFrameStats();
  state.counters["boxes"] = BOXES;
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["blended_draw_calls"] = static_cast<double>(stats.blendedDrawCalls);
  state.counters["vertices"] = static_cast<double>(stats.vertices);
}

void drawBoxes(benchmark::State& state) { drawBoxesWith(state, platform::Image()); }

// The same boxes, each an image of 16 x 16 pixels: one draw call for all of them.
void drawImageBoxes(benchmark::State& state) {
  const std::vector<std::uint8_t> crate(4 * 16 * 16, 200);
  drawBoxesWith(state, platform::Image::fromPixels(16, 16, crate));
}

struct JointPair {
  JointPair() {
    for (int i = 0; i < SETTLE_STEPS; ++i) {
      layer.step();
      bare.step();
    }
  }
  bench::LayerJointScene layer;
  bench::BareJointScene bare;
};

// The step of the joint scene, as stepResting times the resting boxes: every contact and joint
// is solved in every step, since nothing sleeps.
void stepJointsAndContacts(benchmark::State& state) {
  static const std::unique_ptr<JointPair> settled = std::make_unique<JointPair>();
  JointPair& pair = *settled;
  const b2World& ours = *pair.layer.world.getWorld();
  const auto hash = [](const b2World& w) { return testsupport::worldStateHash(w); };
  if (hash(ours) != hash(pair.bare.world)) {
    state.SkipWithError("the two worlds are not in the same state");
    return;
  }
  const bench::LockstepSeconds seconds =
      bench::runInLockstep(state, [&] { pair.layer.step(); }, [&] { pair.bare.step(); });
  if (hash(ours) != hash(pair.bare.world)) {
    state.SkipWithError("the two worlds went apart");
    return;
  }
  using benchmark::Counter;
  state.counters["ballpit_us"] = Counter(1e6 * seconds.first, Counter::kAvgIterations);
  state.counters["box2d_us"] = Counter(1e6 * seconds.second, Counter::kAvgIterations);
  state.counters["ratio"] = seconds.second > 0 ? seconds.first / seconds.second : 0;
  state.counters["joints"] = ours.GetJointCount();
  state.counters["touching_contacts"] = bench::touchingContacts(pair.bare.world);
}

BENCHMARK(stepResting)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(stepJointsAndContacts)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(drawBoxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawImageBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
