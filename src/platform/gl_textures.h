// The textures of one OpenGL renderer, by the names the canvas gives them, and the layout of
// a textured vertex in the buffer. No GL header here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "ballpit/platform/render_backend.h"
#include "gl_common.h"

namespace platform {

// A TexturedVertex in the buffer: x, y, u, v as floats, then the colour as four bytes, back
// to back (a standard-layout class without padding, as Vertex).
static_assert(std::is_standard_layout_v<TexturedVertex> &&
                  sizeof(TexturedVertex) == 4 * sizeof(float) + sizeof(Color),
              "the GL textured vertex layout assumes packed 4 floats + RGBA8");
inline constexpr std::size_t TEXTURED_POSITION_BYTE = 0;
inline constexpr std::size_t TEXTURED_PLACE_BYTE = 2 * sizeof(float);
inline constexpr std::size_t TEXTURED_COLOR_BYTE = 4 * sizeof(float);
inline constexpr int TEXTURED_STRIDE = sizeof(TexturedVertex);

/// GL texture objects by TextureId: RGBA8, sampled nearest, clamped to the edge, without
/// mipmaps, as OpenGL ES 2.0 and WebGL 1 take textures of any size. Deletes what it holds
/// with itself. Needs a current context for its whole life.
class GlTextures {
 public:
  GlTextures() = default;
  ~GlTextures();
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;

  /// False, making nothing, for a size the context cannot hold, pixels of the wrong size, or
  /// a name already held. Leaves no texture bound.
  bool create(TextureId id, int width, int height, std::span<const std::uint8_t> rgba);
  void destroy(TextureId id);
  /// The GL name of `id`; 0 when it is not held.
  unsigned find(TextureId id) const;

 private:
  std::unordered_map<TextureId, unsigned> names_;
  /// GL_MAX_TEXTURE_SIZE, read on the first texture made.
  int maxSize_ = 0;
};

/// Binds `buffer` to GL_ARRAY_BUFFER with a fresh data store holding `vertices`, as
/// streamVertices does for coloured ones.
void streamTexturedVertices(const GlBuffer& buffer, std::span<const TexturedVertex> vertices);

}  // namespace platform
