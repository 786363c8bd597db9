// A backend that keeps a copy of the last frame it was handed, batch by batch, and hands
// every call on to another backend, if given one. Its buffers are cleared, never freed, so a
// steady stream of frames allocates nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "ballpit/platform/render_backend.h"

namespace reliability {

class FrameCopy : public platform::RenderBackend {
 public:
  explicit FrameCopy(platform::RenderBackend* next = nullptr) : next_(next) {}

  void beginFrame(const platform::FrameSetup& setup) override {
    setup_ = setup;
    vertices_.clear();
    batchEnds_.clear();
    blends_.clear();
    if (next_ != nullptr) next_->beginFrame(setup);
  }
  void drawTriangles(std::span<const platform::Vertex> vertices,
                     platform::Blend blend) override {
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    batchEnds_.push_back(vertices_.size());
    blends_.push_back(blend);
    if (next_ != nullptr) next_->drawTriangles(vertices, blend);
  }
  void endFrame() override {
    if (next_ != nullptr) next_->endFrame();
  }

  // The same setup and batches, every vertex bit for bit: the same picture.
  bool sameFrameAs(const FrameCopy& other) const {
    return setup_ == other.setup_ && batchEnds_ == other.batchEnds_ &&
           blends_ == other.blends_ &&
           (vertices_.empty() ||
            std::memcmp(vertices_.data(), other.vertices_.data(),
                        vertices_.size() * sizeof(platform::Vertex)) == 0);
  }
  // Keeps `other`'s frame as its own, reusing its buffers.
  void copyFrame(const FrameCopy& other) {
    setup_ = other.setup_;
    vertices_.assign(other.vertices_.begin(), other.vertices_.end());
    batchEnds_.assign(other.batchEnds_.begin(), other.batchEnds_.end());
    blends_.assign(other.blends_.begin(), other.blends_.end());
  }

 private:
  platform::RenderBackend* next_;
  platform::FrameSetup setup_{};
  std::vector<platform::Vertex> vertices_;
  std::vector<std::size_t> batchEnds_;
  std::vector<platform::Blend> blends_;
};

}  // namespace reliability
