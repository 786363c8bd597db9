// Holding back frames that repeat the picture on screen.
#include "frame_gate.h"

#include <cstring>

namespace platform {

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
  if (!open_ && !sameAsShown(vertices, blend)) open();
  if (open_) {
    target_.drawTriangles(vertices, blend);
    if (enabled_) keep(vertices, blend);
  }
  ++batches_;
}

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
    target_.drawTriangles({shown_.data() + batch.first, batch.count}, batch.blend);
  }
}

bool FrameGate::sameAsShown(std::span<const Vertex> vertices, Blend blend) const {
  if (batches_ >= shownBatches_.size()) return false;
  const Batch& batch = shownBatches_[batches_];
  return batch.count == vertices.size() && batch.blend == blend &&
         (vertices.empty() ||
          std::memcmp(shown_.data() + batch.first, vertices.data(), vertices.size_bytes()) == 0);
}

// Stores the batch as number `batches_` of the frame shown, after the ones before it.
void FrameGate::keep(std::span<const Vertex> vertices, Blend blend) {
  const std::size_t first =
      batches_ == 0 ? 0 : shownBatches_[batches_ - 1].first + shownBatches_[batches_ - 1].count;
  if (shown_.size() < first + vertices.size()) shown_.resize(first + vertices.size());
  if (!vertices.empty()) {
    std::memcpy(shown_.data() + first, vertices.data(), vertices.size_bytes());
  }
  shownBatches_.resize(batches_);
  shownBatches_.push_back({first, vertices.size(), blend});
}

}  // namespace platform
