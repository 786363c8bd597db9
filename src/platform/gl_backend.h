// The OpenGL renderer: one vertex buffer, one draw call per flushed batch.
#pragma once

#include "platform/render_backend.h"

namespace platform {

// Needs a current OpenGL context for its whole life.
class GlBackend final : public RenderBackend {
 public:
  GlBackend();
  ~GlBackend() override;
  void beginFrame(const FrameSetup& setup) override;
  void drawTriangles(std::span<const Vertex> vertices) override;
  void endFrame() override;
};

}  // namespace platform
