// Holding back frames that repeat the picture on screen.
#include "frame_gate.h"

#include <cstring>

namespace platform {

// Vertices are compared and copied as bytes: neither kind may hold padding.
static_assert(sizeof(Vertex) == 2 * sizeof(float) + sizeof(Color) &&
                  sizeof(TexturedVertex) == 4 * sizeof(float) + sizeof(Color),
              "vertices without padding");

FrameGate::FrameGate(RenderBackend& target) : target_(target) {
  // A frame is one batch unless it outgrows the canvas's; room for a few.
  shownBatches_.reserve(4);
}

void FrameGate::setEnabled(bool enabled) {
  if (enabled && !enabled_) invalidated_ = true;
  enabled_ = enabled;
}

void FrameGate::invalidate() {
  invalidated_ = true;
  // Let the frame through at once, so that whatever is drawn past the canvas from now on
  // lands after the clear.
  if (inFrame_ && !open_) open();
}

void FrameGate::beginFrame(const FrameSetup& setup) {
  setup_ = setup;
  batches_ = 0;
  open_ = false;
  inFrame_ = true;
  if (!enabled_ || invalidated_ || !haveShown_ || !(setup == shownSetup_)) open();
}

void FrameGate::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  const std::span<const std::byte> bytes = std::as_bytes(vertices);
  if (!open_ && !sameAsShown(bytes, vertices.size(), blend, 0)) open();
  if (open_) {
    target_.drawTriangles(vertices, blend);
    if (enabled_) keep(bytes, vertices.size(), blend, 0);
  }
  ++batches_;
}

void FrameGate::drawTexturedTriangles(std::span<const TexturedVertex> vertices,
                                      TextureId texture, Blend blend) {
  const std::span<const std::byte> bytes = std::as_bytes(vertices);
  if (!open_ && !sameAsShown(bytes, vertices.size(), blend, texture)) open();
  if (open_) {
    target_.drawTexturedTriangles(vertices, texture, blend);
    if (enabled_) keep(bytes, vertices.size(), blend, texture);
  }
  ++batches_;
}

bool FrameGate::createTexture(TextureId id, int width, int height,
                              std::span<const std::uint8_t> rgba) {
  return target_.createTexture(id, width, height, rgba);
}

void FrameGate::destroyTexture(TextureId id) { target_.destroyTexture(id); }

void FrameGate::endFrame() {
  // Fewer batches than the frame shown is a change too.
  if (!open_ && (invalidated_ || batches_ != shownBatches_.size())) open();
  inFrame_ = false;
  lastFramePassed_ = open_;
  if (!open_) return;
  target_.endFrame();
  shownBatches_.resize(batches_);
  shownSetup_ = setup_;
  // Nothing was kept while off; the next frame after turning it on passes anyway.
  haveShown_ = enabled_;
  invalidated_ = false;
  open_ = false;
}

void FrameGate::open() {
  open_ = true;
  target_.beginFrame(setup_);
  for (std::size_t i = 0; i < batches_; ++i) {
    const Batch& batch = shownBatches_[i];
    if (batch.texture == 0) {
      target_.drawTriangles({shown_.data() + batch.first, batch.count}, batch.blend);
    } else {
      target_.drawTexturedTriangles({shownTextured_.data() + batch.first, batch.count},
                                    batch.texture, batch.blend);
    }
  }
}

bool FrameGate::sameAsShown(std::span<const std::byte> bytes, std::size_t count, Blend blend,
                            TextureId texture) const {
  if (batches_ >= shownBatches_.size()) return false;
  const Batch& batch = shownBatches_[batches_];
  if (batch.count != count || batch.blend != blend || batch.texture != texture) return false;
  if (bytes.empty()) return true;
  const void* kept = texture == 0 ? static_cast<const void*>(shown_.data() + batch.first)
                                  : static_cast<const void*>(shownTextured_.data() + batch.first);
  return std::memcmp(kept, bytes.data(), bytes.size()) == 0;
}

// Stores the batch as number `batches_` of the frame shown, after the ones before it.
void FrameGate::keep(std::span<const std::byte> bytes, std::size_t count, Blend blend,
                     TextureId texture) {
  const Batch* previous = batches_ == 0 ? nullptr : &shownBatches_[batches_ - 1];
  std::size_t colouredEnd = previous != nullptr ? previous->colouredEnd : 0;
  std::size_t texturedEnd = previous != nullptr ? previous->texturedEnd : 0;
  std::size_t first = 0;
  void* to = nullptr;
  if (texture == 0) {
    first = colouredEnd;
    colouredEnd += count;
    if (shown_.size() < colouredEnd) shown_.resize(colouredEnd);
    to = shown_.data() + first;
  } else {
    first = texturedEnd;
    texturedEnd += count;
    if (shownTextured_.size() < texturedEnd) shownTextured_.resize(texturedEnd);
    to = shownTextured_.data() + first;
  }
  if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
  shownBatches_.resize(batches_);
  shownBatches_.push_back({first, count, blend, texture, colouredEnd, texturedEnd});
}

}  // namespace platform
