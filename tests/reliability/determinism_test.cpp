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
  // slow impacts no longer bounce (was 0x00575fe3fd4defdd with Box2D's 1 m/s).
  EXPECT_EQ(first, 0x7c896cd234447805u) << std::hex << "state hash 0x" << first;
}

}  // namespace
