// What a renderer receives from the canvas: whole frames of coloured triangles.
#pragma once

#include <span>

#include "ballpit/platform/color.h"

namespace platform {

/// One vertex, already transformed to logical pixels.
struct Vertex {
  float x;
  float y;
  Color color;
};

struct FrameSetup {
  int viewportWidth;      ///< device pixels: the framebuffer's
  int viewportHeight;
  float projectionWidth;  ///< logical pixels: one projection unit per logical pixel
  float projectionHeight;
  Color clearColor{0, 0, 0, 255};
  /// Device pixels per logical pixel; the canvas fits the bitmap font to the device grid.
  float contentScale = 1;

  friend bool operator==(const FrameSetup&, const FrameSetup&) = default;
};

/// How a batch is combined with what the frame already holds. Blending costs a read of every
/// pixel covered, so a batch without a translucent vertex is drawn opaque.
enum class Blend : bool {
  Opaque,       // vertices replace the pixels; their alpha is 255
  SourceAlpha,  // src * alpha + dst * (1 - alpha)
};

/// The canvas calls beginFrame, then drawTriangles once per flushed batch (three vertices per
/// triangle, all three of one colour), then endFrame.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void beginFrame(const FrameSetup& setup) = 0;
  virtual void drawTriangles(std::span<const Vertex> vertices, Blend blend) = 0;
  virtual void endFrame() = 0;
};

}  // namespace platform
