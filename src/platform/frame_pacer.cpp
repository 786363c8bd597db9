// When the next frame starts.
#include "frame_pacer.h"

#include <limits>

namespace platform {
namespace {

constexpr double UNKNOWN_REFRESH_HZ = 60;

}  // namespace

FramePacer::FramePacer(double refreshHz)
    : periodS_(1.0 / (refreshHz > 0 ? refreshHz : UNKNOWN_REFRESH_HZ)),
      lastStartS_(-std::numeric_limits<double>::infinity()) {}

double FramePacer::nextFrameAt(double now) {
  const double due = lastStartS_ + periodS_;
  // A swap that waited for the display ends close to a whole period after the last frame
  // began, so only a frame that ends clearly early is held back: the margin keeps a display
  // that runs a little faster than its reported rate from being made to miss a refresh. A
  // wider margin would let frames that take most of a period, where nothing waits for the
  // display, run faster than its rate.
  if (now + periodS_ / 16 < due) {
    lastStartS_ = due;
  } else {
    lastStartS_ = now;
  }
  return lastStartS_;
}

}  // namespace platform
