// Pictures from PNG files, drawn into the frame as shapes are: in the current transform, in
// paint order, tinted by the current colour.
//
//   const platform::Image crate = platform::Image::load("crate.png");
//   platform::setColor(255);                      // white: the image's own colours
//   platform::drawImage(crate, 100, 50, 64, 64);  // its top-left corner at (100, 50)
//
// Cost. A frame without images costs what canvas.h says, to the byte. Images go to the
// renderer as textured triangles of 20 bytes a vertex (x, y, u, v, RGBA8), 6 a drawImage, in
// one draw call per run of one image: a run goes on while the same image is drawn again, and
// shapes drawn between two of its draws join it, painted with a white texel of its texture
// (so 500 crates each with a shape over it are one draw call). Another image, or the end of
// the frame, ends the run, and shapes drawn since go in a coloured draw call after it: the
// frame keeps its paint order. A run blends if anything in it is translucent. Each image is
// handed to the renderer once per canvas (window), on its first draw there, with two rows
// more than it has, and never again while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct ImageData;

/// RGBA8 pixels decoded from a PNG (any of its colour types and depths; 16 bits a channel
/// are reduced to 8), or given as they are. The pixels never change, and copies share them:
/// a copy costs a reference count, never the pixels.
///
/// Drawn, an image becomes a texture of the canvas's renderer on its first draw there. The
/// texture is freed when the last copy of the image goes, or with the canvas (the window) if
/// that goes first; after that no copy makes a call to the renderer. The pixels stay in
/// memory beside the texture, so a later window can draw the image too.
///
/// Load an image on any thread; draw it, and let its last copy go, on the thread that draws.
class Image {
 public:
  /// An empty image: 0 x 0, it draws nothing.
  Image();
  ~Image();
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  /// The PNG file at `path`. A file that cannot be read or decoded logs
  /// "Image :: load : - <path>: <reason> -" at Error and gives an empty image.
  static Image load(const std::string& path);
  /// A PNG held in memory (copied from); `name` stands for a path in the message.
  static Image fromPngBytes(std::span<const std::uint8_t> bytes, std::string_view name);
  /// `width` x `height` RGBA8 pixels, rows from the top (copied). Logs at Error and gives an
  /// empty image unless both sizes are above 0 and `rgba` holds 4 * width * height bytes.
  static Image fromPixels(int width, int height, std::span<const std::uint8_t> rgba);

  /// In pixels; 0 for an empty image.
  int width() const;
  int height() const;
  bool empty() const;
  /// Whether every pixel's alpha is 255 (as for an empty image).
  bool opaque() const;
  /// RGBA8, rows from the top; empty for an empty image. Valid while any copy lives.
  std::span<const std::uint8_t> pixels() const;

 private:
  friend class Canvas;
  explicit Image(std::shared_ptr<ImageData> data);

  std::shared_ptr<ImageData> data_;
};

/// Draws `image` stretched over the rectangle (x, y) to (x + w, y + h) in the current
/// transform: the image's top-left corner at (x, y), its right edge at x + w and its bottom
/// edge at y + h. Turn or move it with the matrix (translate, rotate), as any shape. Each of
/// its pixels is multiplied by the current colour, so white draws it as it is. Texels are
/// sampled nearest, never repeated: an enlarged image shows sharp squares.
///
/// The image's own transparency is always blended by its alpha; the colour's alpha counts only
/// while alpha blending is on (graphics.h), as for shapes. An opaque image in an opaque colour
/// is drawn without blending. An empty image draws nothing; so does drawing without a
/// current canvas.
void drawImage(const Image& image, float x, float y, float w, float h);
/// At its own size: drawImage(image, x, y, width(), height()).
void drawImage(const Image& image, float x, float y);

}  // namespace platform
