// What an Image's copies share, and the textures a canvas made of images: each side knows
// the other, so that whichever goes first frees the texture while the renderer still lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ballpit/platform/render_backend.h"

namespace platform {

class ImageTextures;

struct ImageData {
  /// Never taken by other pixels in the process: the texture's name in every renderer.
  TextureId id = 0;
  int width = 0;
  int height = 0;
  bool opaque = true;
  /// The texture: the image's RGBA8 rows from the top, its last row again, then a row of
  /// opaque white. Shapes drawn between two draws of the image join its run painted with a
  /// white texel; the repeated row keeps the white from the image's own edge.
  std::vector<std::uint8_t> rgba;
  /// The path or the name it was made from, for messages.
  std::string name;

  /// One canvas's texture of these pixels.
  struct Held {
    ImageTextures* textures;
    bool made;  ///< false when the renderer could not take it: nothing to free
  };
  /// One entry for each canvas that drew the image (mostly one).
  std::vector<Held> heldBy;

  int textureHeight() const { return height + 2; }
  /// Where the image ends in the texture, as a texture place: height / textureHeight().
  float bottomPlace() const;
  /// A white texel's centre.
  float whiteU() const;
  float whiteV() const;

  ImageData() = default;
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;
  /// Frees the image's textures in every renderer that holds one.
  ~ImageData();
};

/// A fresh TextureId, from 1 on; safe on any thread.
TextureId nextTextureId();

/// The textures one canvas made in its renderer, one for each image it drew. `backend` must
/// outlive it.
class ImageTextures {
 public:
  explicit ImageTextures(RenderBackend& backend) : backend_(backend) {}
  /// Frees every texture it made; the images forget it.
  ~ImageTextures();
  ImageTextures(const ImageTextures&) = delete;
  ImageTextures& operator=(const ImageTextures&) = delete;

  /// `image`'s texture in the renderer, made on the first call; 0, logged at Error on that
  /// call, when the renderer cannot take it.
  TextureId textureOf(ImageData& image);
  /// `image` is going: frees its texture, if made, and forgets it.
  void release(ImageData& image, bool made);

 private:
  RenderBackend& backend_;
  std::vector<ImageData*> images_;
};

}  // namespace platform
