// Determinism: a seeded input script driven through the real input rules must leave the world
// in exactly the same state, bit for bit, every time and in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "ballpit/platform/key_codes.h"
#include "sandbox_driver.h"
#include "state_hash.h"

namespace {

using reliability::Event;
using reliability::SandboxDriver;
using Kind = Event::Kind;

constexpr int FRAMES = 300;

// Clicks, arrows, backspace, presses and motion from the generator's raw output, which the
// standard fixes for every implementation (its distributions it does not).
std::uint64_t runScript() {
  SandboxDriver driver(17);
  std::mt19937 gen(2026);
  const int arrows[] = {platform::KEY_LEFT, platform::KEY_UP, platform::KEY_RIGHT,
                        platform::KEY_DOWN};
  for (int frame = 0; frame < FRAMES; ++frame) {
    const auto roll = gen() % 16;
    const int x = static_cast<int>(gen() % 1024);
    const int y = static_cast<int>(gen() % 768);
    if (roll < 4) driver.apply({Kind::MouseReleased, x, y, static_cast<int>(roll)});
    if (roll == 4) driver.apply({Kind::KeyReleased, 0, 0, arrows[gen() % 4]});
    if (roll == 5) driver.apply({Kind::KeyReleased, 0, 0, platform::KEY_BACKSPACE});
    if (roll == 6) driver.apply({Kind::MousePressed, x, y, 0});
    if (roll == 7) driver.apply({Kind::MouseMoved, x, y});
    driver.apply({Kind::Frame});
    if (const std::string problems = driver.problems(); !problems.empty()) {
      ADD_FAILURE() << "frame " << frame << ": " << problems;
      return 0;
    }
  }
  EXPECT_GT(driver.app().circles.size(), 20u);
  return testsupport::worldStateHash(*driver.app().box2d.getWorld());
}

TEST(Determinism, ASeededScriptEndsInThePinnedState) {
  const std::uint64_t first = runScript();
  EXPECT_EQ(runScript(), first) << "two runs in one process went apart";
  // Pinned from a run of this script: a change here means the simulation, the input rules or
  // the script changed, and the new value must be explained before it is pinned again.
  // Last pinned when walls and circles got a restitution threshold of their own, so that
  // slow impacts no longer bounce (was 0x00575fe3fd4defdd with Box2D's 1 m/s). The seed
  // replays the C library's rand(), and the browser's C library has a rand() of its own, so
  // there the same seed draws other circles.
#ifdef __EMSCRIPTEN__
  constexpr std::uint64_t PINNED = 0xeed305e59689dd73u;
#else
  constexpr std::uint64_t PINNED = 0x7c896cd234447805u;
#endif
  EXPECT_EQ(first, PINNED) << std::hex << "state hash 0x" << first;
}

// Without random draws, the very same world in every build, the browser's included: circles
// of given sizes dropped by frames into the sandbox's world, gravity turned by the arrows.
TEST(Determinism, GivenCirclesEndInTheSameStateInEveryBuild) {
  SandboxDriver driver(17);
  const int arrows[] = {platform::KEY_LEFT, platform::KEY_UP, platform::KEY_RIGHT,
                        platform::KEY_DOWN};
  for (int frame = 0; frame < FRAMES; ++frame) {
    if (frame < 120 && frame % 2 == 0) {
      const int i = frame / 2;
      driver.app().addCircle(static_cast<float>(100 + (i * 137) % 820),
                             static_cast<float>(80 + (i * 61) % 400),
                             1 + static_cast<float>(i % 9) * 0.5f);
    }
    if (frame % 50 == 49) driver.apply({Kind::KeyReleased, 0, 0, arrows[(frame / 50) % 4]});
    driver.apply({Kind::Frame});
  }
  ASSERT_EQ(driver.app().circles.size(), 60u);
  const std::uint64_t hash = testsupport::worldStateHash(*driver.app().box2d.getWorld());
  EXPECT_EQ(hash, 0x56c8e4ec7bafa88bu) << std::hex << "state hash 0x" << hash;
}

}  // namespace
