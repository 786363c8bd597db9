// Builds the benchmarks' scenes through the app and, from the same spawns, on bare Box2D.
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "ballpit/physics/pixels.h"
#include "ballpit/physics/restitution.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/random.h"
#include "state_hash.h"

namespace bench {
namespace {

// The sandbox's circles as the bare world builds them by hand.
constexpr float BOUNCE = 0.9f;
constexpr float FRICTION = 1.0f;
constexpr float PX_PER_R = 20.0f;

// The pointer of a user who clicks along the top of the window so that each new circle
// starts inside the walls.
Spawn pointerFor(float r, std::minstd_rand& pointer) {
  // A circle of r = 5 has a radius of 100 px, so its centre falls between x = 100 and 924 and sits
  // at y = 120, which leaves 20 px between the circle and the top wall.
  const float radiusPx = PX_PER_R * r;
  std::uniform_real_distribution<float> x(radiusPx, WINDOW_WIDTH - radiusPx);
  return {x(pointer), radiusPx + 20.0f, r};
}

// Runs `step` with `pipeline` current, and the pipeline current before, if any, after.
template <typename Step>
void whileCurrent(platform::FramePipeline& pipeline, Step&& step) {
  platform::FramePipeline* const previous = platform::currentPipeline();
  platform::setCurrentPipeline(&pipeline);
  step();
  platform::setCurrentPipeline(previous);
}

}  // namespace

void addCircle(SandboxApp& app, const Spawn& spawn) {
  app.addCircle(spawn.xPx, spawn.yPx, spawn.r);
}

std::vector<SceneSpec> standardScenes() {
  return {{25, false}, {50, false}, {100, false}, {200, false}, {400, true}};
}

std::string sceneName(const SceneSpec& spec) {
  return std::to_string(spec.circles) + (spec.smallOnly ? " small" : " mixed");
}

// Of the standard scenes this holds for 100 and 200 mixed; 50 mixed stays under the limit, and the
// 400 small circles are exempt whatever their count.
bool overfills(const SceneSpec& spec) { return !spec.smallOnly && spec.circles > 55; }

AppScene::AppScene(const SceneSpec& spec) {
  platform::seedRandom(spec.seed);
  // The pointer draws from a generator of its own, so its positions do not shift the platform
  // generator's sequence, which supplies r.
  std::minstd_rand pointer(spec.seed);

  pipeline_.attach(app);
  whileCurrent(pipeline_, [this] { pipeline_.start(); });
  // Clicks reach the app only once the first frame has been shown.
  runFrame();
  app.circles.reserve(static_cast<std::size_t>(spec.circles));
  spawns.reserve(static_cast<std::size_t>(spec.circles));
  for (int i = 0; i < spec.circles; ++i) {
    const float r = spec.smallOnly ? 1.0f : platform::random(1, 5);
    spawns.push_back(pointerFor(r, pointer));
    addCircle(app, spawns.back());
    // Each circle gets a step before the next one is added; BareScene steps at the same point,
    // which the bit-for-bit match depends on.
    runFrame();
  }
  for (int i = 0; i < spec.settleFrames; ++i) runFrame();
}

void AppScene::runFrame() {
  whileCurrent(pipeline_, [this] { pipeline_.runPass(host_); });
}

BareScene::BareScene(const std::vector<Spawn>& spawns, int settleFrames)
    : world(b2Vec2(0.0f, 5.0f)) {
  // The gravity given to the constructor is replaced before the first step, so every step runs
  // under 10 m/s² downwards, y growing towards the floor.
  world.SetAllowSleeping(true);
  world.SetGravity(b2Vec2(0.0f, 10.0f));

  b2BodyDef groundDef;
  b2Body* ground = world.CreateBody(&groundDef);
  const float left = 0.0f;
  const float top = 0.0f;
  const float right = left + pixelsToMetres(static_cast<float>(WINDOW_WIDTH));
  const float bottom = top + pixelsToMetres(static_cast<float>(WINDOW_HEIGHT));
  // Right, left, top, bottom: the order in which fixtures are created can change the order in
  // which Box2D handles contacts, so it is part of what has to match the app's world.
  const b2Vec2 sides[4][2] = {
      {{right, top}, {right, bottom}},
      {{left, top}, {left, bottom}},
      {{left, top}, {right, top}},
      {{left, bottom}, {right, bottom}},
  };
  b2EdgeShape edge;
  b2FixtureDef wall;
  wall.shape = &edge;
  wall.restitutionThreshold = RESTITUTION_THRESHOLD_M_PER_S;
  // CreateFixture clones the shape, so one edge and one definition can be reused for all the
  // walls.
  for (const auto& side : sides) {
    edge.SetTwoSided(side[0], side[1]);
    ground->CreateFixture(&wall);
  }

  // Two steps of the empty world stand for the update before the first frame and the first frame
  // itself, which AppScene runs before its first circle.
  step();
  step();
  for (const Spawn& spawn : spawns) {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.position.Set(pixelsToMetres(spawn.xPx), pixelsToMetres(spawn.yPx));
    b2CircleShape shape;
    shape.m_radius = pixelsToMetres(spawn.r * PX_PER_R);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &shape;
    // Density grows with r as well as area, so mass goes with r cubed: a circle of r = 2 weighs
    // eight times one of r = 1.
    fixtureDef.density = spawn.r;
    fixtureDef.friction = FRICTION;
    fixtureDef.restitution = BOUNCE;
    fixtureDef.restitutionThreshold = RESTITUTION_THRESHOLD_M_PER_S;
    world.CreateBody(&bodyDef)->CreateFixture(&fixtureDef);
    step();
  }
  for (int i = 0; i < settleFrames; ++i) step();
}

std::vector<Spawn> spawnScript(const SceneSpec& spec) {
  SceneSpec noSettle = spec;
  // Settling adds no spawns, so leaving it out gives the same list for less work.
  noSettle.settleFrames = 0;
  return AppScene(noSettle).spawns;
}

std::uint64_t stateHash(const b2World& world) {
  return testsupport::worldStateHash(world, testsupport::AwakeFlags::Hashed);
}

int sleepingBodies(const b2World& world) {
  int count = 0;
  for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
    if (body->GetType() == b2_dynamicBody && !body->IsAwake()) ++count;
  }
  return count;
}

std::unique_ptr<SandboxApp> discScene(int count, unsigned seed, DiscPlacement placement) {
  platform::setViewSize(WINDOW_WIDTH, WINDOW_HEIGHT);
  platform::seedRandom(seed);
  std::minstd_rand place(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> angle(0.0f, 2.0f * b2_pi);

  auto app = std::make_unique<SandboxApp>();
  app->setup();
  app->circles.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float r = platform::random(1, 5);
    const float radiusPx = PX_PER_R * r;
    // Inside: as the walls keep the app's circles. Anywhere: centres anywhere in the window,
    // so that about a third of the discs cross an edge.
    const float margin = placement == DiscPlacement::Inside ? radiusPx : 0.0f;
    // For r = 5, Inside gives x from 100 to 924 and Anywhere from 0 to 1024. x, y and the angle
    // are drawn in separate statements, which fixes their order and so the scene for a given seed.
    const float xPx = margin + unit(place) * (WINDOW_WIDTH - 2 * margin);
    const float yPx = margin + unit(place) * (WINDOW_HEIGHT - 2 * margin);
    addCircle(*app, {xPx, yPx, r});
    b2Body* body = app->circles.back().body;
    body->SetTransform(body->GetPosition(), angle(place));
    // Odd indices sleep, so of 5 discs those at 1 and 3 do. This comes last because the disc must
    // already be in place and turned.
    if (i % 2 == 1) body->SetAwake(false);
  }
  return app;
}

DropLayout dropLayout(int circles, unsigned seed) {
  constexpr float GAP_PX = 4.0f;
  constexpr double COVERED = 0.35;
  constexpr double PI = 3.14159265358979323846;
  std::minstd_rand sample(seed);
  DropLayout layout;
  layout.spawns.resize(static_cast<std::size_t>(circles));
  double area = 0;
  // All the radii are drawn first, because the box's size follows from their total area and the
  // rows cannot be packed until its width is known.
  for (Spawn& spawn : layout.spawns) {
    spawn.r = platform::randomFromSample(1, 5, static_cast<int>(sample()));
    const double radiusPx = static_cast<double>(PX_PER_R * spawn.r);
    area += PI * radiusPx * radiusPx;
  }
  // 4:3, as the window.
  layout.widthPx = static_cast<int>(std::ceil(std::sqrt(area / COVERED * 4.0 / 3.0)));
  layout.heightPx = layout.widthPx * 3 / 4;

  float x = GAP_PX;
  float rowTop = GAP_PX;
  float rowHeight = 0;
  for (Spawn& spawn : layout.spawns) {
    const float diameterPx = 2 * PX_PER_R * spawn.r;
    // Starts a new row when the circle and the gap after it would pass the right edge. In a box
    // 200 px wide, diameters 40 and 80 start at x = 4 and 48; one of 120 would need 256, so it
    // opens a row at 4 + 80 + 4 = 88, below the tallest circle of the last row.
    if (x + diameterPx + GAP_PX > static_cast<float>(layout.widthPx)) {
      x = GAP_PX;
      rowTop += rowHeight + GAP_PX;
      rowHeight = 0;
    }
    spawn.xPx = x + diameterPx / 2;
    spawn.yPx = rowTop + diameterPx / 2;
    x += diameterPx + GAP_PX;
    rowHeight = std::max(rowHeight, diameterPx);
  }
  return layout;
}

std::unique_ptr<SandboxApp> dropScene(const DropLayout& layout) {
  // The view size is set before setup, which lays the walls along it.
  platform::setViewSize(layout.widthPx, layout.heightPx);
  auto app = std::make_unique<SandboxApp>();
  app->setup();
  app->circles.reserve(layout.spawns.size());
  for (const Spawn& spawn : layout.spawns) addCircle(*app, spawn);
  return app;
}

}  // namespace bench
