// Measures the restitution threshold that lets the sandbox's circles come to rest. Scenes: a
// circle alone, of every factor r from 1 to 5 in quarters, dropped towards each wall under
// gravity towards it from every height in the window in steps of 4 px, and small piles of
// two and three circles. For each threshold of a grid it counts the scenes in which some
// circle is still awake after two minutes of simulated time.
//
//   ballpit_rest_threshold     one line per threshold: scenes that never come to rest
#include <algorithm>
#include <atomic>
#include <cstdio>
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
constexpr float THRESHOLDS[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.25f, 3.5f,
                                3.75f, 4.0f, 4.25f, 4.5f, 5.0f};

struct Direction {
  float gx, gy;
  float spanPx;  // from the wall gravity pulls towards to the opposite one
};
constexpr Direction DIRECTIONS[] = {
    {0, 10, HEIGHT_PX}, {0, -10, HEIGHT_PX}, {-10, 0, WIDTH_PX}, {10, 0, WIDTH_PX}};

struct Scene {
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
      for (float gap = 1; gap + 40 * r < g.spanPx; gap += 4) all.push_back({g, {r}, gap});
    }
    const std::vector<std::vector<float>> piles = {
        {1, 1}, {5, 5}, {5, 1}, {1, 5}, {3, 3}, {2, 4}, {1, 1, 1}, {2, 4, 1}, {5, 3, 1}};
    for (const auto& pile : piles) {
      for (const float gap : {1.0f, 30.0f, 100.0f}) all.push_back({g, pile, gap});
    }
  }
  return all;
}

}  // namespace

int main() {
  // Circles draw their colour from the generator; whether they rest does not depend on it.
  platform::seedRandom(1);
  const std::vector<Scene> all = scenes();
  std::printf("%zu scenes, each simulated for %d s\n", all.size(), LIMIT_STEPS / STEPS_PER_S);
  for (const float threshold : THRESHOLDS) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> restless{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
      workers.emplace_back([&] {
        for (std::size_t s = next++; s < all.size(); s = next++) {
          if (!comesToRest(all[s], threshold)) ++restless;
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    std::printf("threshold %.2f m/s: %d scenes never come to rest\n",
                static_cast<double>(threshold), restless.load());
  }
  return 0;
}
