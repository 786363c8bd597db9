// Measures the restitution threshold that lets the sandbox's circles come to rest. Scenes: a
// circle alone, of every factor r from 1 to 5 in quarters, dropped towards each wall under
// gravity towards it from every height in the window in steps of 4 px; stacks of two, every
// pair of factors in quarters, dropped from 1 to 100 px in steps of 3; and 1,000 stacks of
// three of random factors and heights for each wall. For each threshold of a grid it counts,
// apart for lone circles and for stacks, the scenes in which some circle is still awake after
// two minutes of simulated time.
//
//   ballpit_rest_threshold     one line per threshold: scenes that never come to rest
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/random.h"

namespace {

constexpr float WIDTH_PX = 1024;
constexpr float HEIGHT_PX = 768;
constexpr int STEPS_PER_S = 30;
constexpr int LIMIT_STEPS = 120 * STEPS_PER_S;
constexpr float THRESHOLDS[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f,
                                4.5f, 5.0f, 5.5f, 6.0f, 7.0f, 8.0f};

struct Direction {
  float gx, gy;
  float spanPx;  // from the wall gravity pulls towards to the opposite one
};
constexpr Direction DIRECTIONS[] = {
    {0, 10, HEIGHT_PX}, {0, -10, HEIGHT_PX}, {-10, 0, WIDTH_PX}, {10, 0, WIDTH_PX}};

struct Scene {
  bool alone;
  Direction gravity;
  std::vector<float> factors;  // nearest the wall first
  float gapPx;                 // between the wall and the first circle, and between circles
};

// The centre of a circle `distancePx` from the wall that gravity pulls towards, in the
// middle of the window along that wall.
void place(const Direction& g, float distancePx, float& xPx, float& yPx) {
  xPx = WIDTH_PX / 2;
  yPx = HEIGHT_PX / 2;
  if (g.gy > 0) yPx = HEIGHT_PX - distancePx;
  if (g.gy < 0) yPx = distancePx;
  if (g.gx > 0) xPx = WIDTH_PX - distancePx;
  if (g.gx < 0) xPx = distancePx;
}

bool comesToRest(const Scene& scene, float threshold) {
  PhysicsWorld world;
  world.init();
  world.setGravity(scene.gravity.gx, scene.gravity.gy);
  world.createBounds(0, 0, WIDTH_PX, HEIGHT_PX);
  world.setFps(STEPS_PER_S);
  for (b2Fixture* f = world.groundBody->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    f->SetRestitutionThreshold(threshold);
  }
  std::vector<b2Body*> bodies;
  float distance = scene.gapPx;
  for (const float r : scene.factors) {
    const float radiusPx = 20 * r;
    float x = 0;
    float y = 0;
    place(scene.gravity, distance + radiusPx, x, y);
    distance += 2 * radiusPx + scene.gapPx;
    PhysicsCircle circle;
    circle.setPhysics(r, 0.9f, 1);
    circle.fixtureDef.restitutionThreshold = threshold;
    circle.setup(world.getWorld(), x, y, radiusPx);
    bodies.push_back(circle.body);
  }
  for (int step = 0; step < LIMIT_STEPS; ++step) {
    world.update();
    if (std::none_of(bodies.begin(), bodies.end(), [](b2Body* b) { return b->IsAwake(); })) {
      return true;
    }
  }
  return false;
}

std::vector<Scene> scenes() {
  std::vector<Scene> all;
  for (const Direction& g : DIRECTIONS) {
    for (int quarter = 4; quarter <= 20; ++quarter) {
      const float r = static_cast<float>(quarter) / 4;
      for (float gap = 1; gap + 40 * r < g.spanPx; gap += 4) all.push_back({true, g, {r}, gap});
    }
    for (int low = 4; low <= 20; ++low) {
      for (int high = 4; high <= 20; ++high) {
        const std::vector<float> pair{static_cast<float>(low) / 4, static_cast<float>(high) / 4};
        for (float gap = 1; gap <= 100; gap += 3) all.push_back({false, g, pair, gap});
      }
    }
    // Stacks of three of random factors in quarters, from random heights, the same ones on
    // every run.
    std::mt19937 random(static_cast<unsigned>(all.size()));
    std::uniform_int_distribution<int> quarter(4, 20);
    std::uniform_int_distribution<int> gap(1, 100);
    for (int i = 0; i < 1000; ++i) {
      std::vector<float> three;
      for (int k = 0; k < 3; ++k) three.push_back(static_cast<float>(quarter(random)) / 4);
      all.push_back({false, g, three, static_cast<float>(gap(random))});
    }
  }
  return all;
}

}  // namespace

int main() {
  // Circles draw their colour from the generator; whether they rest does not depend on it.
  platform::seedRandom(1);
  const std::vector<Scene> all = scenes();
  const auto alone = std::count_if(all.begin(), all.end(), [](const Scene& s) { return s.alone; });
  std::printf("%td lone circles and %td stacks, each simulated for %d s\n", alone,
              static_cast<std::ptrdiff_t>(all.size()) - alone, LIMIT_STEPS / STEPS_PER_S);
  for (const float threshold : THRESHOLDS) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> restlessAlone{0};
    std::atomic<int> restlessStacks{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
      workers.emplace_back([&] {
        for (std::size_t s = next++; s < all.size(); s = next++) {
          if (!comesToRest(all[s], threshold)) ++(all[s].alone ? restlessAlone : restlessStacks);
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    std::printf("threshold %.2f m/s: never at rest: %d lone circles, %d stacks\n",
                static_cast<double>(threshold), restlessAlone.load(), restlessStacks.load());
  }
  return 0;
}
