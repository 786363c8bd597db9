// The step of the browser benchmarks' world, timed; the same source is built natively and for
// the browser, and bench/web/web_bench.py compares the two runs' states bit for bit.
//
//   ballpit_bench_web_step CIRCLES STEPS WARMUPS REPETITIONS [--layout]
//
// Each run builds the drop world (scene.h) afresh and advances it STEPS times through
// SandboxApp::update, the app's own step (PhysicsWorld::update: one b2World::Step of 1/30 s,
// 40 and 20 iterations); the first WARMUPS runs are not timed. Prints one line of JSON: the
// wall time per step of each timed run and of each quarter of its steps
// (std::chrono::steady_clock, which in a browser is performance.now()), the touching contacts
// after each quarter, and the hash of every body's position, angle, velocities and awake flag
// after the last step, which every run must agree on. --layout adds the circles' box, places
// and r, from which the page builds the same world in another engine. In the browser the page
// calls ballpit_web_step_run instead of main.
#include <box2d/box2d.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define BALLPIT_WEB_STEP_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define BALLPIT_WEB_STEP_EXPORT
#endif

namespace {

constexpr unsigned SEED = 1;

// FNV-1a over every spawn's bits, so that two builds can tell they built the same world.
std::uint64_t layoutHash(const bench::DropLayout& layout) {
  std::uint64_t hash = 14695981039346656037u;
  const auto mix = [&hash](std::uint32_t word) {
    hash ^= word;
    hash *= 1099511628211u;
  };
  mix(static_cast<std::uint32_t>(layout.widthPx));
  mix(static_cast<std::uint32_t>(layout.heightPx));
  for (const bench::Spawn& spawn : layout.spawns) {
    for (const float value : {spawn.xPx, spawn.yPx, spawn.r}) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      mix(bits);
    }
  }
  return hash;
}

// The steps are timed in this many blocks of (about) equal length, the world's contacts
// counted between them, outside the time.
constexpr int BLOCKS = 4;

int touchingContacts(const b2World& world) {
  int touching = 0;
  for (const b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext()) {
    if (c->IsTouching()) ++touching;
  }
  return touching;
}

struct Outcome {
  double msPerStep = 0;
  double blockMsPerStep[BLOCKS] = {};
  int blockTouching[BLOCKS] = {};
  std::uint64_t state = 0;
  int awake = 0;
  int contacts = 0;
};

Outcome runOnce(const bench::DropLayout& layout, int steps) {
  const std::unique_ptr<SandboxApp> app = bench::dropScene(layout);
  const b2World& world = *app->box2d.getWorld();
  Outcome outcome;
  double totalMs = 0;
  for (int block = 0; block < BLOCKS; ++block) {
    const int first = block * steps / BLOCKS;
    const int end = (block + 1) * steps / BLOCKS;
    const auto start = std::chrono::steady_clock::now();
    for (int i = first; i < end; ++i) app->update();
    const auto stop = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
    totalMs += ms;
    outcome.blockMsPerStep[block] = end > first ? ms / (end - first) : 0;
    outcome.blockTouching[block] = touchingContacts(world);
  }
  outcome.msPerStep = totalMs / steps;
  outcome.state = bench::stateHash(world);
  outcome.awake = static_cast<int>(layout.spawns.size()) - bench::sleepingBodies(world);
  outcome.contacts = world.GetContactCount();
  return outcome;
}

}  // namespace

// Returns 0; 1 when two runs of the same world ended in different states; 2 for counts out
// of range.
extern "C" BALLPIT_WEB_STEP_EXPORT int ballpit_web_step_run(int circles, int steps, int warmups,
                                                            int repetitions, int withLayout) {
  if (circles < 1 || steps < 1 || warmups < 0 || repetitions < 1) {
    std::fprintf(stderr,
                 "ballpit_bench_web_step: CIRCLES, STEPS and REPETITIONS must be "
                 "positive, WARMUPS not negative\n");
    return 2;
  }
  const bench::DropLayout layout = bench::dropLayout(circles, SEED);
  for (const bench::Spawn& spawn : layout.spawns) {
    // The lowest point of the circle, whose radius is 20 r px.
    if (spawn.yPx + 20 * spawn.r > static_cast<float>(layout.heightPx)) {
      std::fprintf(stderr, "ballpit_bench_web_step: %d circles do not fit in their box\n", circles);
      return 2;
    }
  }
  std::vector<Outcome> timed;
  std::uint64_t state = 0;
  bool agreed = true;
  for (int run = 0; run < warmups + repetitions; ++run) {
    const Outcome outcome = runOnce(layout, steps);
    if (run == 0) state = outcome.state;
    agreed = agreed && outcome.state == state;
    if (run >= warmups) timed.push_back(outcome);
  }
#ifdef __EMSCRIPTEN__
  const char* build = "wasm";
#else
  const char* build = "native";
#endif
  const Outcome& last = timed.back();
  std::printf("{\"build\": \"%s\", \"circles\": %d, \"steps\": %d, \"warmups\": %d", build, circles,
              steps, warmups);
  std::printf(", \"box\": [%d, %d], \"layout_hash\": \"%016" PRIx64 "\"", layout.widthPx,
              layout.heightPx, layoutHash(layout));
  std::printf(", \"state\": \"%016" PRIx64 "\", \"runs_agree\": %s", state,
              agreed ? "true" : "false");
  std::printf(", \"awake\": %d, \"contacts\": %d, \"touching\": %d", last.awake, last.contacts,
              last.blockTouching[BLOCKS - 1]);
  std::printf(", \"block_touching\": [");
  for (int block = 0; block < BLOCKS; ++block) {
    std::printf("%s%d", block == 0 ? "" : ", ", last.blockTouching[block]);
  }
  std::printf("], \"ms_per_step\": [");
  for (std::size_t i = 0; i < timed.size(); ++i) {
    std::printf("%s%.6f", i == 0 ? "" : ", ", timed[i].msPerStep);
  }
  std::printf("], \"block_ms_per_step\": [");
  for (std::size_t i = 0; i < timed.size(); ++i) {
    std::printf("%s[", i == 0 ? "" : ", ");
    for (int block = 0; block < BLOCKS; ++block) {
      std::printf("%s%.6f", block == 0 ? "" : ", ", timed[i].blockMsPerStep[block]);
    }
    std::printf("]");
  }
  std::printf("]");
  if (withLayout != 0) {
    // %.9g gives every float back exactly.
    std::printf(", \"layout\": [");
    for (std::size_t i = 0; i < layout.spawns.size(); ++i) {
      const bench::Spawn& s = layout.spawns[i];
      std::printf("%s[%.9g, %.9g, %.9g]", i == 0 ? "" : ", ", static_cast<double>(s.xPx),
                  static_cast<double>(s.yPx), static_cast<double>(s.r));
    }
    std::printf("]");
  }
  std::printf("}\n");
  std::fflush(stdout);
  if (!agreed) std::fprintf(stderr, "ballpit_bench_web_step: runs of one world went apart\n");
  return agreed ? 0 : 1;
}

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  // The page calls ballpit_web_step_run; there is nothing to do when the module loads.
  (void)argc;
  (void)argv;
  return 0;
#else
  const bool withLayout = argc == 6 && std::strcmp(argv[5], "--layout") == 0;
  if (argc != 5 && !withLayout) {
    std::fprintf(stderr,
                 "usage: ballpit_bench_web_step CIRCLES STEPS WARMUPS REPETITIONS [--layout]\n");
    return 2;
  }
  return ballpit_web_step_run(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                              std::atoi(argv[4]), withLayout ? 1 : 0);
#endif
}
