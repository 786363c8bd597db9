// The canvas's images: runs of textured quads beside the coloured batch, one draw call a run,
// and the textures made of them, which the image or the canvas frees, whichever goes first.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/image.h"
#include "ballpit/platform/log.h"
#include "image_data.h"

namespace platform {
namespace {

// Room for some 2,700 images a run before the batch first grows.
constexpr std::size_t INITIAL_IMAGE_VERTICES = std::size_t{1} << 14;
constexpr std::size_t QUAD_VERTICES = 6;

}  // namespace

struct Canvas::Images {
  explicit Images(RenderBackend& backend) : textures(backend) {
    batch.resize(INITIAL_IMAGE_VERTICES);
  }

  // Declared first, so that it goes last: the images below free their textures through it.
  ImageTextures textures;
  /// The pending run is batch[0, size), all of `image`; grown only, as the coloured batch.
  std::vector<TexturedVertex> batch;
  std::size_t size = 0;
  bool translucent = false;
  std::shared_ptr<ImageData> image;
  /// Every image a run of this frame drew, kept until the frame has ended.
  std::vector<std::shared_ptr<ImageData>> frameImages;
};

ImageData::~ImageData() {
  // Each entry is dropped by the call that frees its texture.
  while (!heldBy.empty()) {
    const Held held = heldBy.back();
    heldBy.pop_back();
    held.textures->release(*this, held.made);
  }
}

TextureId ImageTextures::textureOf(ImageData& image) {
  for (const ImageData::Held& held : image.heldBy) {
    if (held.textures == this) return held.made ? image.id : 0;
  }
  const bool made =
      backend_.createTexture(image.id, image.width, image.textureHeight(), image.rgba);
  image.heldBy.push_back({this, made});
  images_.push_back(&image);
  if (!made) {
    log(LogLevel::Error, "Image :: draw : - " + image.name +
                             ": the renderer cannot take it as a texture of " +
                             std::to_string(image.width) + " x " + std::to_string(image.height) +
                             " pixels, so it draws nothing -");
  }
  return made ? image.id : 0;
}

void ImageTextures::release(ImageData& image, bool made) {
  if (made) backend_.destroyTexture(image.id);
  std::erase(images_, &image);
}

ImageTextures::~ImageTextures() {
  for (ImageData* image : images_) {
    const auto held = std::find_if(image->heldBy.begin(), image->heldBy.end(),
                                   [this](const ImageData::Held& h) { return h.textures == this; });
    if (held == image->heldBy.end()) continue;
    if (held->made) backend_.destroyTexture(image->id);
    image->heldBy.erase(held);
  }
}

Canvas::~Canvas() = default;

void Canvas::ImagesDeleter::operator()(Images* images) const { delete images; }

void Canvas::drawImage(const Image& image, float x, float y, float w, float h) {
  const std::shared_ptr<ImageData>& data = image.data_;
  if (!data) return;
  if (!images_) images_.reset(new Images(backend_));
  Images& run = *images_;
  if (!imageRunPending_ || run.image != data) {
    flush();
  } else if (run.size + batchSize_ + QUAD_VERTICES > BATCH_CAPACITY) {
    flush();
  } else if (batchSize_ != 0) {
    joinRun(run.size + batchSize_ + QUAD_VERTICES);
  }
  if (!imageRunPending_) {
    run.image = data;
    run.frameImages.push_back(data);
    imageRunPending_ = true;
  }
  growImageBatch(run.size + QUAD_VERTICES);

  const Color color = vertexColor();
  run.translucent = run.translucent || !data->opaque || color.a != 255;
  const std::array<Vec2f, 4> corners{matrix_.apply({x, y}), matrix_.apply({x + w, y}),
                                     matrix_.apply({x + w, y + h}), matrix_.apply({x, y + h})};
  const float bottom = data->bottomPlace();
  const std::array<Vec2f, 4> places{{{0, 0}, {1, 0}, {1, bottom}, {0, bottom}}};
  TexturedVertex* out = run.batch.data() + run.size;
  for (const int i : {0, 1, 2, 0, 2, 3}) {
    const auto corner = static_cast<std::size_t>(i);
    *out++ = {corners[corner].x, corners[corner].y, places[corner].x, places[corner].y, color};
  }
  run.size += QUAD_VERTICES;
}

void Canvas::growImageBatch(std::size_t size) {
  std::vector<TexturedVertex>& batch = images_->batch;
  if (size > batch.size()) batch.resize(std::min(BATCH_CAPACITY, std::max(2 * batch.size(), size)));
}

void Canvas::joinRun(std::size_t size) {
  Images& run = *images_;
  // Only a texture that exists can paint them; else they go as they are, after the run.
  if (!inFrame_ || run.textures.textureOf(*run.image) == 0) {
    flush();
    return;
  }
  growImageBatch(size);
  const float u = run.image->whiteU();
  const float v = run.image->whiteV();
  TexturedVertex* out = run.batch.data() + run.size;
  for (std::size_t i = 0; i < batchSize_; ++i) {
    const Vertex& from = batch_[i];
    out[i] = {from.x, from.y, u, v, from.color};
  }
  run.size += batchSize_;
  run.translucent = run.translucent || batchTranslucent_;
  batchSize_ = 0;
  batchTranslucent_ = false;
  lastDisc_.reset();
  lastFill_.reset();
}

void Canvas::flushImages() {
  Images& run = *images_;
  if (inFrame_ && run.size != 0) {
    if (const TextureId texture = run.textures.textureOf(*run.image); texture != 0) {
      const Blend blend = run.translucent ? Blend::SourceAlpha : Blend::Opaque;
      backend_.drawTexturedTriangles({run.batch.data(), run.size}, texture, blend);
      ++frameStats_.drawCalls;
      if (blend == Blend::SourceAlpha) ++frameStats_.blendedDrawCalls;
      frameStats_.vertices += run.size;
    }
  }
  run.size = 0;
  run.translucent = false;
  run.image.reset();
  imageRunPending_ = false;
}

void Canvas::releaseFrameImages() {
  Images& run = *images_;
  run.size = 0;
  run.translucent = false;
  run.image.reset();
  imageRunPending_ = false;
  // Cleared, not freed; an image whose last copy was here frees its texture now.
  run.frameImages.clear();
}

}  // namespace platform
