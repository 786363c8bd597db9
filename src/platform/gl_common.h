// What both OpenGL renderers share: the vertex layout in the buffer, the buffer object, the
// frame's viewport, clear and blending, and what the context reports. No GL header here.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

#include "ballpit/platform/render_backend.h"

namespace platform {

// A Vertex in the buffer: x and y as floats, then the colour as four bytes. A standard-layout
// class keeps its members in declaration order from its first byte on, and with no padding
// they lie back to back: x at 0, y right after it (read as one pair), the colour after both.
static_assert(std::is_standard_layout_v<Vertex> && sizeof(Color) == 4 &&
                  sizeof(Vertex) == 2 * sizeof(float) + sizeof(Color),
              "the GL vertex layout assumes packed 2 floats + RGBA8");
inline constexpr std::size_t VERTEX_POSITION_BYTE = 0;
inline constexpr std::size_t VERTEX_COLOR_BYTE = 2 * sizeof(float);
inline constexpr int VERTEX_STRIDE = sizeof(Vertex);

/// The names of the GL errors raised since the last call ("GL_INVALID_OPERATION, ..."), which
/// clears them; empty when there were none. Needs a current context.
std::string takeGlErrors();

struct ViewportLimit {
  int width;  ///< framebuffer pixels
  int height;
};
/// The largest viewport the current context can draw into.
ViewportLimit maxViewport();

/// The current context's GL_VERSION ("4.5 (Core Profile) Mesa 22.3.6"); empty when it gives
/// none.
std::string glVersion();

/// A GL buffer object name, deleted with its owner. Move-only; needs a current context for
/// its whole life. An id of 0 owns nothing.
class GlBuffer {
 public:
  GlBuffer();  ///< generates a buffer name
  ~GlBuffer();
  GlBuffer(GlBuffer&& other) noexcept;
  GlBuffer& operator=(GlBuffer&& other) noexcept;
  GlBuffer(const GlBuffer&) = delete;
  GlBuffer& operator=(const GlBuffer&) = delete;

  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
};

/// Viewport (0, 0, viewportWidth, viewportHeight), the colour buffer (the only one) cleared to
/// clearColor; depth test and face culling off and the blend function source alpha over the
/// rest, set every frame so that state left by anyone else cannot change what a batch looks
/// like.
void beginGlFrame(const FrameSetup& setup);

/// GL_BLEND on only for Blend::SourceAlpha: a software rasterizer pays for blending with a
/// read of every covered pixel.
void applyBlend(Blend blend);

/// Binds `buffer` to GL_ARRAY_BUFFER and gives it a fresh data store holding `vertices`, so
/// that the driver need not wait for a draw that still reads the previous one.
void streamVertices(const GlBuffer& buffer, std::span<const Vertex> vertices);

}  // namespace platform
