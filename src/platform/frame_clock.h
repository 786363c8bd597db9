// The real time between frames, as the run loop measures it for the application.
#pragma once

#include <array>
#include <cstddef>

namespace platform {

/// Keeps the start times of the latest frames, in seconds on one monotonic clock. Fixed size:
/// recording a frame never allocates.
class FrameClock {
 public:
  /// A frame starts at `nowS`.
  void frameStarted(double nowS);
  /// Seconds between the last two frame starts; 0 before the second frame.
  double frameTime() const;
  /// Frames that started in the second up to `nowS` (later than nowS - 1), counted up to
  /// CAPACITY.
  double frameRate(double nowS) const;

  static constexpr std::size_t CAPACITY = 1024;

 private:
  std::array<double, CAPACITY> starts_{};
  std::size_t count_ = 0;  ///< frames recorded, all told
};

}  // namespace platform
