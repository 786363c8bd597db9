// A running application's frame pipeline, the one object every host of an application builds.
#pragma once

#include <optional>

#include "ballpit/platform/base_app.h"
#include "ballpit/platform/render_backend.h"
#include "drawing_context.h"
#include "frame_clock.h"
#include "frame_loop.h"
#include "input_dispatch.h"

namespace platform {

/// Everything between a host and the application it runs: the drawing context (canvas, frame
/// gate, view size, content scale, background), the input rules, the frame loop and the clock
/// of the frames. The window, the tests' driver and the benchmarks' scenes each build one and
/// wire nothing themselves: they hand it the window system's events and drive its passes
/// through a FrameHost. While it is current, the free functions of graphics.h and the loop
/// calls of app_window.h act on it.
class FramePipeline {
 public:
  /// `backend`, and `drawnFrames` if given, must outlive the pipeline (see DrawingContext).
  FramePipeline(RenderBackend& backend, Framebuffer framebuffer,
                RenderBackend* drawnFrames = nullptr);
  /// Stops being current, if it is. Like its drawing context, a pipeline is never copied.
  ~FramePipeline();

  /// From now on events reach `app` through the input rules, at the current content scale,
  /// and passes run it. `app` must outlive the pipeline or be detached first.
  void attach(BaseApp& app);
  /// Events and passes reach no application any more.
  void detach();
  /// After attach: the application's setup, then one update (FrameLoop::start).
  void start();
  /// After attach: one pass of the loop; false, with no frame drawn, once the input quit.
  bool runPass(FrameHost& host);
  /// The attached application's input rules; null while none is attached.
  InputDispatch* input() { return input_ ? &*input_ : nullptr; }

  /// The framebuffer is now deviceWidth x deviceHeight: the next frame is drawn and shown,
  /// and the input rules set the view size and tell the application. The input rules set the
  /// view size through setViewSize, so the pipeline must be current.
  void resized(int deviceWidth, int deviceHeight);
  /// The window went to a display of another content scale: the next frame is drawn and
  /// shown, and the input rules reread the pointer (and report a new logical size, as for a
  /// resize). The pipeline must be current.
  void contentScaleChanged(float contentScale);
  /// The picture on screen is gone or was changed past the canvas (DrawingContext).
  void pictureLost() { drawing_.pictureLost(); }

  /// A frame starts at `nowS` on the host's clock.
  void frameStarted(double nowS) { clock_.frameStarted(nowS); }
  /// Seconds between the starts of the last two frames; 0 before the second.
  double frameTime() const { return clock_.frameTime(); }
  /// Frames that started in the second up to `nowS`.
  double frameRate(double nowS) const { return clock_.frameRate(nowS); }
  /// Kept for the application attached now or later (InputDispatch::setQuitOnEscape).
  void setQuitOnEscape(bool enabled);

  DrawingContext& drawing() { return drawing_; }
  /// Frames drawn and frames presented since the application was attached.
  long framesDrawn() const { return loop_ ? loop_->framesDrawn() : 0; }
  long framesPresented() const { return loop_ ? loop_->framesPresented() : 0; }

 private:
  DrawingContext drawing_;
  std::optional<InputDispatch> input_;
  std::optional<FrameLoop> loop_;
  FrameClock clock_;
  bool quitOnEscape_ = true;
};

/// The pipeline made current last, while its drawing context is still the current one; null
/// otherwise.
FramePipeline* currentPipeline();
/// Makes `pipeline` and its drawing context current (null: none). The caller keeps it alive
/// while it is current.
void setCurrentPipeline(FramePipeline* pipeline);

}  // namespace platform
