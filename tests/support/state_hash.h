// A hash of a world's state, bit for bit: two worlds in the same state hash the same, and a
// run that replays to the same state gives the same value in every build.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <cstring>

namespace testsupport {

// Whether each body's awake flag goes into the hash after its motion.
enum class AwakeFlags { Ignored, Hashed };

// FNV-1a, one 32-bit word at a time, over every body in the world's order: the bits of its
// position, angle and velocities, and with AwakeFlags::Hashed its awake flag as 0 or 1.
inline std::uint64_t worldStateHash(const b2World& world, AwakeFlags awake = AwakeFlags::Ignored) {
  std::uint64_t hash = 14695981039346656037u;
  const auto mix = [&hash](std::uint32_t word) {
    hash ^= word;
    hash *= 1099511628211u;
  };
  const auto mixFloat = [&mix](float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);  // std::bit_cast, which the browser's libc++ lacks
    mix(bits);
  };
  for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    mixFloat(b->GetPosition().x);
    mixFloat(b->GetPosition().y);
    mixFloat(b->GetAngle());
    mixFloat(b->GetLinearVelocity().x);
    mixFloat(b->GetLinearVelocity().y);
    mixFloat(b->GetAngularVelocity());
    if (awake == AwakeFlags::Hashed) mix(b->IsAwake() ? 1u : 0u);
  }
  return hash;
}

}  // namespace testsupport
