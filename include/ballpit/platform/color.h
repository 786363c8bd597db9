// An 8-bit RGBA colour.
#pragma once

#include <cstdint>

namespace platform {

struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  constexpr Color() = default;
  /// A grey level, opaque.
  constexpr explicit Color(int gray, int alpha = 255)
      : Color(gray, gray, gray, alpha) {}
  /// Components outside 0..255 are clamped.
  constexpr Color(int red, int green, int blue, int alpha = 255)
      : r(clamp(red)), g(clamp(green)), b(clamp(blue)), a(clamp(alpha)) {}

  friend constexpr bool operator==(Color, Color) = default;

 private:
  static constexpr std::uint8_t clamp(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
};

}  // namespace platform
