// The benchmarks' scenes: the sandbox filled the way a user fills it (one circle per frame,
// then stepped), and the same scene rebuilt on a bare b2World for the side-by-side runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "null_backend.h"
#include "platform/frame_pipeline.h"
#include "sandbox/sandbox_app.h"

namespace bench {

inline constexpr int WINDOW_WIDTH = 1024;
inline constexpr int WINDOW_HEIGHT = 768;
// What SandboxApp::setup and PhysicsWorld::init give every step.
inline constexpr float TIME_STEP_S = 1.0f / 30.0f;
inline constexpr int VELOCITY_ITERATIONS = 40;
inline constexpr int POSITION_ITERATIONS = 20;

// One scene: `circles` spawned one per frame, then `settleFrames` more steps.
struct SceneSpec {
  int circles = 0;
  bool smallOnly = false;  // every radius 20 px (r = 1) instead of r drawn from [1, 5]
  int settleFrames = 90;
  unsigned seed = 1;
};

// The scenes of the step and frame benchmarks: N = 25, 50, 100, 200 mixed, 400 small.
std::vector<SceneSpec> standardScenes();
// "25 mixed", "400 small".
std::string sceneName(const SceneSpec& spec);
// More mixed circles than the window holds at rest: they jam (about 55 to 60 fit).
bool overfills(const SceneSpec& spec);

// How one circle was added: the pointer position in window pixels and its r.
struct Spawn {
  float xPx = 0;
  float yPx = 0;
  float r = 1;
};

// What mouseReleased appends, for an r already drawn, but without the app's limit on circles.
void addCircle(SandboxApp& app, const Spawn& spawn);

// A window that shows nothing and delivers no events: the frame loop's host in the scenes.
class NullHost final : public platform::FrameHost {
 public:
  void present() override {}
  void pollEvents() override {}
  void waitForNextFrame() override {}
};

// The sandbox as the platform's frame pipeline runs it on a 1024 x 768 view, its frames drawn
// into a backend that keeps nothing: setup and the update before the first frame, the first
// frame, then per frame one circle appended as mouseReleased appends it, then the settle
// frames. The spawns are recorded so that BareScene can replay them. Scenes live side by
// side, so the pipeline is current only while it runs.
struct AppScene {
  explicit AppScene(const SceneSpec& spec);
  AppScene(const AppScene&) = delete;
  AppScene& operator=(const AppScene&) = delete;

  // One more pass of the loop: an update and a frame.
  void runFrame();

  SandboxApp app;
  std::vector<Spawn> spawns;

 private:
  testsupport::NullBackend backend_;
  platform::FramePipeline pipeline_{backend_, {WINDOW_WIDTH, WINDOW_HEIGHT}};
  NullHost host_;
};

// The same scene on a b2World made directly with Box2D's own calls: the same gravity, walls,
// bodies, fixtures and steps in the same order, so its state matches AppScene's bit for bit.
struct BareScene {
  explicit BareScene(const std::vector<Spawn>& spawns, int settleFrames);
  void step() { world.Step(TIME_STEP_S, VELOCITY_ITERATIONS, POSITION_ITERATIONS); }

  b2World world;
};

// Replays `spec` on the app and records the spawns, then returns them (the world is dropped).
std::vector<Spawn> spawnScript(const SceneSpec& spec);

// A hash of every body's position, angle, velocities and awake flag, bit for bit.
std::uint64_t stateHash(const b2World& world);
// Bodies that are dynamic and asleep.
int sleepingBodies(const b2World& world);

enum class DiscPlacement {
  Inside,    // every disc wholly inside the window
  Anywhere,  // centres anywhere in the window: discs cross the edges
};

// `count` circles of the app's sizes (radius 20 r, r in [1, 5]) at random places and angles,
// every other one asleep, in a world that is never stepped: the drawing benchmarks' scene.
// The app owns the world and the circles; nothing steps it.
std::unique_ptr<SandboxApp> discScene(int count, unsigned seed,
                                      DiscPlacement placement = DiscPlacement::Inside);

// The browser benchmarks' world, the same on every platform and in every engine: `circles`
// of the app's sizes (radius 20 r px, r from 1 to 5), packed in rows 4 px apart from the top
// left of a box of the window's proportions, which they cover 35 % of; dropped at once, they
// fall, bounce and pile up on its floor. The r are the app's arithmetic (randomFromSample)
// on std::minstd_rand, whose sequence, unlike rand()'s, is the same in every C library.
struct DropLayout {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<Spawn> spawns;
};
DropLayout dropLayout(int circles, unsigned seed);

// The app's world with the box as its view (SandboxApp::setup: gravity (0, 10), walls along
// the box, 30 steps per second, 40 velocity and 20 position iterations) and the layout's
// circles added as mouseReleased adds them (bounce 0.9, friction 1, density r), none stepped.
std::unique_ptr<SandboxApp> dropScene(const DropLayout& layout);

}  // namespace bench
