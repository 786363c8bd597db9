// What a renderer receives from the canvas: whole frames of coloured triangles.
#pragma once

#include <span>

#include "platform/color.h"

namespace platform {

// One vertex, already transformed to window pixels.
struct Vertex {
  float x;
  float y;
  Color color;
};

struct FrameSetup {
  int viewportWidth;      // framebuffer pixels
  int viewportHeight;
  float projectionWidth;  // window pixels: one projection unit per window pixel
  float projectionHeight;
  Color clearColor;
};

// The canvas calls beginFrame, then drawTriangles once per flushed batch (three vertices per
// triangle, blended by source alpha), then endFrame.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void beginFrame(const FrameSetup& setup) = 0;
  virtual void drawTriangles(std::span<const Vertex> vertices) = 0;
  virtual void endFrame() = 0;
};

}  // namespace platform
