// The physics fuzz target's input, read a call at a time: a byte picks the call, the bytes
// after it pick the objects and the numbers it is given.
//   a pick of n things   one byte, modulo n
//   a flag               one byte, its lowest bit
//   a 16-bit field       two bytes, little-endian
//   a number             two bytes, a class byte c and a fine byte f:
//     c < 16             NUMBER_CLASSES[c] (NaN, infinities, zeros, denormals, huge, tiny)
//     c < 32             a small size, 0.01 to 0.2: 0.01 + ((c - 16) * 256 + f) * 0.19 / 4095
//     c < 64             a coordinate left of or above the window: -((c - 32) * 256 + f) / 8
//     otherwise          a window-sized value, 0 to 1535.97: ((c - 64) * 256 + f) / 32
//   a point              two numbers, x then y
// Past the end every byte reads as 0, so a call cut short still runs, on zeros.
#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ballpit/platform/geometry.h"

namespace reliability {

inline constexpr std::array<float, 16> NUMBER_CLASSES = {
    std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    0.0f,
    -0.0f,
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    FLT_MIN - std::numeric_limits<float>::denorm_min(),  // the largest denormal
    -(FLT_MIN - std::numeric_limits<float>::denorm_min()),
    1e30f,
    -1e30f,
    FLT_MAX,
    -FLT_MAX,
    1e-30f,
    -1e-30f,
    1e15f,  // huge, though its square is still a float
};

// What one call read, kept so that a failed check can say which call it was and with what.
struct CallRecord {
  struct Pick {
    std::string_view what;
    std::size_t value;
  };

  std::string_view name;
  std::array<Pick, 10> picks{};
  std::size_t pickCount = 0;
  std::array<float, 20> numbers{};
  std::size_t numberCount = 0;

  // "name (slot 3, copy 0; 512, 300.5, nan)"
  std::string describe() const {
    std::string text(name);
    if (pickCount + numberCount == 0) return text;
    text += " (";
    for (std::size_t i = 0; i < pickCount; ++i) {
      if (i > 0) text += ", ";
      text.append(picks[i].what).append(" ").append(std::to_string(picks[i].value));
    }
    if (pickCount > 0 && numberCount > 0) text += "; ";
    for (std::size_t i = 0; i < numberCount; ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%s%.9g", i > 0 ? ", " : "", numbers[i]);
      text += number;
    }
    return text + ")";
  }
};

class PhysicsFuzzInput {
 public:
  explicit PhysicsFuzzInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool atEnd() const { return at_ >= bytes_.size(); }
  // What is read from now on is noted in `record` (nowhere when null).
  void noteInto(CallRecord* record) { record_ = record; }
  // Also printed to `out` as it is read (not when null), so that a crash inside the layer,
  // which no check reports, still shows the call that made it and its values.
  void traceTo(std::FILE* out) { trace_ = out; }

  std::uint8_t byte() { return atEnd() ? std::uint8_t{0} : bytes_[at_++]; }

  std::size_t pick(std::string_view what, std::size_t count) {
    const std::size_t value = byte() % count;
    note(what, value);
    return value;
  }

  bool flag(std::string_view what) { return pick(what, 2) == 1; }

  std::uint16_t field(std::string_view what) {
    const std::uint8_t low = byte();
    const auto value = static_cast<std::uint16_t>(low | (byte() << 8));
    note(what, value);
    return value;
  }

  float number() {
    const std::uint8_t c = byte();
    const std::uint8_t f = byte();
    const float value = numberOf(c, f);
    if (trace_ != nullptr) std::fprintf(trace_, " %.9g", value);
    if (record_ != nullptr && record_->numberCount < record_->numbers.size()) {
      record_->numbers[record_->numberCount++] = value;
    }
    return value;
  }

  platform::Vec2f point() {
    const float x = number();
    return {x, number()};
  }

  std::vector<platform::Vec2f> points(std::size_t count) {
    std::vector<platform::Vec2f> read(count);
    for (platform::Vec2f& p : read) p = point();
    return read;
  }

  // The next `count` bytes (fewer at the end) as an input of their own; skipped here.
  std::span<const std::uint8_t> take(std::size_t count) {
    const auto piece = bytes_.subspan(at_, std::min(count, bytes_.size() - at_));
    at_ += piece.size();
    return piece;
  }

 private:
  static float numberOf(std::uint8_t c, std::uint8_t f) {
    if (c < 16) return NUMBER_CLASSES[c];
    if (c < 32) return static_cast<float>(0.01 + ((c - 16) * 256 + f) * (0.19 / 4095));
    if (c < 64) return static_cast<float>(-((c - 32) * 256 + f) / 8.0);
    return static_cast<float>(((c - 64) * 256 + f) / 32.0);
  }

  void note(std::string_view what, std::size_t value) {
    if (trace_ != nullptr) {
      std::fprintf(trace_, " %.*s %zu", static_cast<int>(what.size()), what.data(), value);
    }
    if (record_ != nullptr && record_->pickCount < record_->picks.size()) {
      record_->picks[record_->pickCount++] = {what, value};
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  CallRecord* record_ = nullptr;
  std::FILE* trace_ = nullptr;
};

}  // namespace reliability
