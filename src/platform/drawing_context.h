// The drawing side of a frame pipeline: what the free functions of graphics.h act on.
#pragma once

#include <optional>
#include <span>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/render_backend.h"
#include "frame_gate.h"

namespace platform {

/// The framebuffer a context draws into.
struct Framebuffer {
  int deviceWidth = 0;  ///< device pixels
  int deviceHeight = 0;
  float contentScale = 1;  ///< device pixels per logical pixel; above 0
};

/// `devicePixels` in logical pixels at `contentScale`, to the nearest whole one: a size.
int logicalSize(int devicePixels, float contentScale);

/// What the free functions of graphics.h read and set besides the drawing itself.
struct DrawingState {
  Canvas* canvas = nullptr;  ///< what they draw on; null: drawing does nothing
  Color background{0, 0, 0, 255};
  int viewWidth = 0;  ///< logical pixels
  int viewHeight = 0;
};

/// A canvas whose frames pass a frame gate on their way to a backend, with the framebuffer's
/// size and content scale, the view's size and the background colour. It makes every frame's
/// FrameSetup, and it is where the gate hears that the picture on screen is gone. While it is
/// current the free functions of graphics.h act on it. A FramePipeline owns one; code that only
/// draws, without an application to run, may make one of its own.
class DrawingContext {
 public:
  /// `backend` must outlive the context. The view starts at the framebuffer's size in logical
  /// pixels, the background opaque black, the gate on. `drawnFrames`, if given, must outlive
  /// the context too: it is handed every frame the canvas draws, before the gate decides
  /// whether `backend` sees it, for checks that compare the two.
  DrawingContext(RenderBackend& backend, Framebuffer framebuffer,
                 RenderBackend* drawnFrames = nullptr);
  /// Stops being current, if it is.
  ~DrawingContext();
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  Canvas& canvas() { return canvas_; }
  FrameGate& gate() { return gate_; }
  const Framebuffer& framebuffer() const { return framebuffer_; }

  /// The viewport spans the framebuffer and the projection the same in logical pixels; the
  /// frame is cleared to the background.
  FrameSetup frameSetup() const;
  /// Starts a frame on the canvas with frameSetup().
  void beginFrame();
  void endFrame();
  /// Whether the gate let the last frame ended through to the backend.
  bool lastFramePassed() const { return gate_.lastFramePassed(); }

  /// The framebuffer is now deviceWidth x deviceHeight, so the picture on screen no longer
  /// fits (pictureLost). The view size is the input rules' to set (InputDispatch::resized).
  void resized(int deviceWidth, int deviceHeight);
  /// The window went to a display of another content scale (pictureLost).
  void contentScaleChanged(float contentScale);
  /// The picture on screen is gone (an expose, a restore) or was changed past the canvas:
  /// the current frame from now on, or else the next one, reaches the backend whatever it
  /// holds.
  void pictureLost();

 private:
  /// Hands every call to the watcher of drawn frames, then on to the gate.
  class Tee final : public RenderBackend {
   public:
    Tee(RenderBackend& watcher, RenderBackend& next) : watcher_(watcher), next_(next) {}
    void beginFrame(const FrameSetup& setup) override;
    void drawTriangles(std::span<const Vertex> vertices, Blend blend) override;
    void drawTexturedTriangles(std::span<const TexturedVertex> vertices, TextureId texture,
                               Blend blend) override;
    void endFrame() override;
    /// Made in both; whether the gate's side could make it.
    bool createTexture(TextureId id, int width, int height,
                       std::span<const std::uint8_t> rgba) override;
    void destroyTexture(TextureId id) override;

   private:
    RenderBackend& watcher_;
    RenderBackend& next_;
  };

  friend DrawingState& currentDrawingState();

  FrameGate gate_;
  /// Only when there is a watcher; otherwise the canvas draws into the gate itself.
  std::optional<Tee> tee_;
  Canvas canvas_;
  Framebuffer framebuffer_;
  DrawingState state_;
};

/// The context the free functions of graphics.h act on; null while none is. Exactly one is
/// current while an application runs (its pipeline's).
DrawingContext* currentDrawingContext();
/// Makes `context` current (null: none). The caller keeps it alive while it is current.
void setCurrentDrawingContext(DrawingContext* context);
/// The state the free functions act on: the current context's, or while none is current a
/// state of their own, with no canvas (drawing does nothing), a background that starts opaque
/// black and the view size that setViewSize gave it (tests stand in for a window so).
DrawingState& currentDrawingState();

}  // namespace platform
