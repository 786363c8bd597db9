// What a renderer receives from the canvas: whole frames of coloured triangles, and of
// textured ones where images are drawn.
#pragma once

#include <cstdint>
#include <span>

#include "ballpit/platform/color.h"

namespace platform {

/// One vertex, already transformed to logical pixels.
struct Vertex {
  float x;
  float y;
  Color color;
};

/// Names a texture. The canvas picks it (an image's own number), and a name is never given
/// to other pixels within the process, so two draws of one name draw the same pixels. 0 names
/// no texture.
using TextureId = std::uint64_t;

/// One vertex of a textured triangle, already transformed to logical pixels: (u, v) is its
/// place in the texture, (0, 0) at the texture's top-left corner and (1, 1) at its
/// bottom-right, and the texel there is multiplied by `color`.
struct TexturedVertex {
  float x;
  float y;
  float u;
  float v;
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
/// triangle, all three of one colour) and drawTexturedTriangles once per run of one image,
/// in the order they are painted, then endFrame. Textures are made and destroyed at any
/// time in the backend's life, in a frame or between frames.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void beginFrame(const FrameSetup& setup) = 0;
  virtual void drawTriangles(std::span<const Vertex> vertices, Blend blend) = 0;
  /// Triangles of `texture`'s texels times each vertex's colour (the same at a triangle's
  /// three vertices). Draws nothing for a texture the backend does not hold.
  virtual void drawTexturedTriangles(std::span<const TexturedVertex> vertices,
                                     TextureId texture, Blend blend) = 0;
  virtual void endFrame() = 0;

  /// Makes texture `id` of `width` x `height` RGBA8 texels, rows from the top (`rgba` holds
  /// 4 * width * height bytes); `id` names no texture of the backend yet. False, holding
  /// nothing, when the backend cannot hold a texture of that size.
  virtual bool createTexture(TextureId id, int width, int height,
                             std::span<const std::uint8_t> rgba) = 0;
  /// Frees texture `id`; does nothing for a texture the backend does not hold.
  virtual void destroyTexture(TextureId id) = 0;
};

}  // namespace platform
