// The OpenGL renderer: one vertex buffer, one draw call per flushed batch.
#pragma once

#include "platform/render_backend.h"

namespace platform {

// A GL buffer object name, deleted with its owner. Move-only; needs a current context for
// its whole life. An id of 0 owns nothing.
class GlBuffer {
 public:
  GlBuffer();  // generates a buffer name
  ~GlBuffer();
  GlBuffer(GlBuffer&& other) noexcept;
  GlBuffer& operator=(GlBuffer&& other) noexcept;
  GlBuffer(const GlBuffer&) = delete;
  GlBuffer& operator=(const GlBuffer&) = delete;

  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
};

// Draws through the compatibility profile's fixed-function pipeline: client-side vertex and
// colour arrays sourced from one streamed buffer, blending by source alpha always on, no depth
// test. Needs a current OpenGL context (1.5 or later) for its whole life. Prints nothing.
class GlBackend final : public RenderBackend {
 public:
  GlBackend();
  ~GlBackend() override;
  // Viewport (0, 0, viewportWidth, viewportHeight); colour and depth cleared to clearColor;
  // an orthographic projection with the origin at the top-left, y downwards and one unit per
  // window pixel (projectionWidth x projectionHeight).
  void beginFrame(const FrameSetup& setup) override;
  // One glDrawArrays(GL_TRIANGLES) of the vertices, uploaded by orphaning the buffer.
  void drawTriangles(std::span<const Vertex> vertices) override;
  void endFrame() override;

 private:
  GlBuffer vertexBuffer_;
};

}  // namespace platform
