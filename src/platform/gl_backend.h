// The fixed-function OpenGL renderer: one vertex buffer, one draw call per flushed batch.
#pragma once

#include <span>
#include <string>

#include "ballpit/platform/render_backend.h"
#include "gl_common.h"
#include "gl_textures.h"

namespace platform {

/// The OpenGL version GlBackend needs (buffer objects), in a context that keeps the
/// compatibility profile's fixed-function pipeline. The window asks for exactly this.
inline constexpr int GL_NEEDED_MAJOR = 1;
inline constexpr int GL_NEEDED_MINOR = 5;

/// What the current context lacks of what GlBackend uses, as a phrase that names it and says
/// what the context is instead; empty when it has everything. Needs a current context.
std::string missingGlFeatures();

/// Draws through the compatibility profile's fixed-function pipeline: client-side vertex and
/// colour arrays sourced from one streamed buffer, flat shading, blending by source alpha only
/// for the batches that ask for it, no depth test. Needs a current OpenGL context (1.5 or later) for
/// its whole life. Prints nothing. Desktop OpenGL only.
class GlBackend final : public RenderBackend {
 public:
  GlBackend();
  ~GlBackend() override;
  /// Viewport (0, 0, viewportWidth, viewportHeight); the colour buffer (the only one) cleared
  /// to clearColor;
  /// an orthographic projection with the origin at the top-left, y downwards and one unit per
  /// logical pixel (projectionWidth x projectionHeight).
  void beginFrame(const FrameSetup& setup) override;
  /// One glDrawArrays(GL_TRIANGLES) of the vertices, uploaded by orphaning the buffer, with
  /// GL_BLEND on only for Blend::SourceAlpha.
  void drawTriangles(std::span<const Vertex> vertices, Blend blend) override;
  /// The same for textured vertices, with GL_TEXTURE_2D on in GL_MODULATE: texel times colour.
  void drawTexturedTriangles(std::span<const TexturedVertex> vertices, TextureId texture,
                             Blend blend) override;
  void endFrame() override;
  bool createTexture(TextureId id, int width, int height,
                     std::span<const std::uint8_t> rgba) override;
  void destroyTexture(TextureId id) override;

 private:
  GlBuffer vertexBuffer_;
  GlTextures textures_;
};

}  // namespace platform
