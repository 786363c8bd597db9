// Counts instructions instead of time: builds one scene, then steps it under callgrind with
// instrumentation on only for the measured frames, so that ballpit's step and Box2D's bare
// step can be compared without noise. scripts/bench runs it as
//   valgrind --tool=callgrind --instr-atstart=no ballpit_step_instructions MODE N KIND FRAMES
// with MODE ballpit or box2d, KIND mixed or small, and reads the totals callgrind writes.
// Outside valgrind it runs the same frames and prints the state hash, nothing else.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scene.h"

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[1], "ballpit") != 0 && std::strcmp(argv[1], "box2d") != 0) ||
      (std::strcmp(argv[3], "mixed") != 0 && std::strcmp(argv[3], "small") != 0)) {
    std::fprintf(stderr, "usage: %s ballpit|box2d N mixed|small FRAMES\n", argv[0]);
    return 2;
  }
  const bool ballpit = std::strcmp(argv[1], "ballpit") == 0;
  bench::SceneSpec spec;
  spec.circles = std::atoi(argv[2]);
  spec.smallOnly = std::strcmp(argv[3], "small") == 0;
  const int frames = std::atoi(argv[4]);

  // The bare world replays the app's spawns, so the app scene is built in both modes.
  auto app = std::make_unique<bench::AppScene>(spec);
  std::unique_ptr<bench::BareScene> bare;
  if (!ballpit) bare = std::make_unique<bench::BareScene>(app->spawns, spec.settleFrames);

  CALLGRIND_START_INSTRUMENTATION;
  for (int i = 0; i < frames; ++i) {
    if (ballpit) {
      app->app.update();
    } else {
      bare->step();
    }
  }
  CALLGRIND_STOP_INSTRUMENTATION;

  const b2World& world = ballpit ? *app->app.box2d.getWorld() : bare->world;
  std::printf("%016llx\n", static_cast<unsigned long long>(bench::stateHash(world)));
  return 0;
}
