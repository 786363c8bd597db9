// Pacing for a run loop whose buffer swap may return without waiting for the display.
#pragma once

namespace platform {

/// Tells the loop when to start its next frame. Where each swap waits for the display's
/// refresh the frames already come a period apart and the pacer never holds one back; where a
/// swap returns at once (no vertical sync, a virtual display, an unmapped window) it spaces
/// the frames one refresh period apart. Times are seconds on one monotonic clock.
class FramePacer {
 public:
  /// The display's refresh rate in Hz; 0 or less when it is unknown, which paces at 60 Hz.
  explicit FramePacer(double refreshHz);

  /// Called once per frame, just after the swap, at `now`: the time at which the next frame
  /// should start: a period after the last frame began, or `now` itself when the display has
  /// paced this one (it ends less than a sixteenth of a period before that). A frame that
  /// took longer than a period starts the cadence afresh rather than being made up for.
  double nextFrameAt(double now);

  double periodS() const { return periodS_; }

 private:
  double periodS_;
  double lastStartS_;
};

}  // namespace platform
