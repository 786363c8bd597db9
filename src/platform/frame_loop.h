// The order of one pass of the run loop, kept apart from the window so that everything that
// drives an application (the window, the tests' driver, the benchmarks) runs the same order.
#pragma once

#include "ballpit/platform/base_app.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/render_backend.h"
#include "input_dispatch.h"

namespace platform {

/// What the loop needs of whatever shows its frames. The window swaps buffers and polls its
/// library; a driver without a window may do nothing at all and hand events to the dispatch
/// between passes instead.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  /// The viewport, projection, clear colour and content scale of the frame about to be drawn.
  virtual FrameSetup frameSetup() = 0;
  /// The frame has been recorded and flushed to the canvas's backend: show it.
  virtual void present() = 0;
  /// Hand the events that arrived while the last frame was shown to the dispatch.
  virtual void pollEvents() = 0;
  /// Hand further events to the dispatch until the next frame is due. Not called once the
  /// dispatch is quitting.
  virtual void waitForNextFrame() = 0;
};

/// One application, its input rules and its canvas, driven in this order:
///   start:  setup, then one update.
///   pass 1: update, then the frame (beginFrame, draw, endFrame), then present.
///   pass n: the events since the last frame (pollEvents), the end of that poll for the input
///           rules (pollFinished: the mouse gate opens after the first), the wait for the next
///           frame; then, unless the input quit, update, frame and present as in pass 1.
class FrameLoop {
 public:
  /// All three must outlive the loop.
  FrameLoop(BaseApp& app, InputDispatch& input, Canvas& canvas);

  void start();
  /// One pass; false, with no frame drawn, once the input has quit the loop.
  bool runPass(FrameHost& host);
  /// Frames presented so far.
  long framesShown() const { return framesShown_; }

 private:
  BaseApp& app_;
  InputDispatch& input_;
  Canvas& canvas_;
  long framesShown_ = 0;
};

}  // namespace platform
