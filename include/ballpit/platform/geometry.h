// Plain vectors and angle conversion shared by every layer.
#pragma once

#include <numbers>

namespace platform {

/// π in single precision, the one spelling of it in ballpit.
inline constexpr float PI = std::numbers::pi_v<float>;

struct Vec2f {
  float x = 0;
  float y = 0;

  friend constexpr Vec2f operator+(Vec2f a, Vec2f b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2f operator-(Vec2f a, Vec2f b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2f operator*(Vec2f a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2f, Vec2f) = default;
};

struct Vec3f {
  float x = 0;
  float y = 0;
  float z = 0;

  friend constexpr bool operator==(Vec3f, Vec3f) = default;
};

/// Radians to degrees in single precision (x * 180 / pi).
constexpr float radToDeg(float radians) { return radians * (180.0f / PI); }
constexpr float degToRad(float degrees) { return degrees * (PI / 180.0f); }

}  // namespace platform
