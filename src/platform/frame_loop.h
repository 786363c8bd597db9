// The order of one pass of the run loop, kept apart from the window so that everything that
// drives an application (the window, the tests' driver, the benchmarks) runs the same order.
#pragma once

#include "ballpit/platform/base_app.h"
#include "drawing_context.h"
#include "input_dispatch.h"

namespace platform {

/// What the loop needs of whatever shows its frames. The window swaps buffers and polls its
/// library; a driver without a window may do nothing at all and hand events to the dispatch
/// between passes instead.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  /// A frame starts: its update comes next.
  virtual void frameStarting() {}
  /// The frame has been recorded, and the gate has let it through to the renderer: show it.
  virtual void present() = 0;
  /// Hand the events that arrived while the last frame was shown to the dispatch.
  virtual void pollEvents() = 0;
  /// Hand further events to the dispatch until the next frame is due. Not called once the
  /// dispatch is quitting.
  virtual void waitForNextFrame() = 0;
};

/// One application, its input rules and its drawing context, driven in this order:
///   start:  setup, then one update.
///   pass 1: update, then the frame (beginFrame, draw, endFrame), then present.
///   pass n: the events since the last frame (pollEvents), the end of that poll for the input
///           rules (pollFinished: the mouse gate opens after the first), the wait for the next
///           frame; then, unless the input quit, update and the frame as in pass 1, and present
///           if the frame changed the picture.
/// The context's gate tells whether a frame changed the picture: one that would show what the
/// screen already shows is not presented.
class FrameLoop {
 public:
  /// All three must outlive the loop.
  FrameLoop(BaseApp& app, InputDispatch& input, DrawingContext& drawing);

  void start();
  /// One pass; false, with no frame drawn, once the input has quit the loop.
  bool runPass(FrameHost& host);
  /// Frames drawn and frames presented so far.
  long framesDrawn() const { return framesDrawn_; }
  long framesPresented() const { return framesPresented_; }

 private:
  BaseApp& app_;
  InputDispatch& input_;
  DrawingContext& drawing_;
  long framesDrawn_ = 0;
  long framesPresented_ = 0;
};

}  // namespace platform
