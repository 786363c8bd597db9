// A backend that keeps a copy of the last frame it was handed, batch by batch (textured ones
// with their texture), and hands every call on to another backend, if given one. Its buffers
// are cleared, never freed, so a steady stream of frames allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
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
    textured_.clear();
    texturedEnds_.clear();
    textures_.clear();
    if (next_ != nullptr) next_->beginFrame(setup);
  }
  void drawTriangles(std::span<const platform::Vertex> vertices,
                     platform::Blend blend) override {
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    batchEnds_.push_back(vertices_.size());
    blends_.push_back(blend);
    textures_.push_back(0);
    if (next_ != nullptr) next_->drawTriangles(vertices, blend);
  }
  // Kept in a list of their own; each batch's texture (0 for a coloured one) keeps the order
  // of both kinds.
  void drawTexturedTriangles(std::span<const platform::TexturedVertex> vertices,
                             platform::TextureId texture, platform::Blend blend) override {
    textured_.insert(textured_.end(), vertices.begin(), vertices.end());
    texturedEnds_.push_back(textured_.size());
    batchEnds_.push_back(vertices_.size());
    textures_.push_back(texture);
    blends_.push_back(blend);
    if (next_ != nullptr) next_->drawTexturedTriangles(vertices, texture, blend);
  }
  void endFrame() override {
    if (next_ != nullptr) next_->endFrame();
  }
  bool createTexture(platform::TextureId id, int width, int height,
                     std::span<const std::uint8_t> rgba) override {
    return next_ == nullptr || next_->createTexture(id, width, height, rgba);
  }
  void destroyTexture(platform::TextureId id) override {
    if (next_ != nullptr) next_->destroyTexture(id);
  }

  // The same setup and batches, every vertex bit for bit: the same picture.
  bool sameFrameAs(const FrameCopy& other) const {
    return setup_ == other.setup_ && batchEnds_ == other.batchEnds_ &&
           blends_ == other.blends_ && textures_ == other.textures_ &&
           texturedEnds_ == other.texturedEnds_ &&
           (vertices_.empty() ||
            std::memcmp(vertices_.data(), other.vertices_.data(),
                        vertices_.size() * sizeof(platform::Vertex)) == 0) &&
           (textured_.empty() ||
            std::memcmp(textured_.data(), other.textured_.data(),
                        textured_.size() * sizeof(platform::TexturedVertex)) == 0);
  }
  // Keeps `other`'s frame as its own, reusing its buffers.
  void copyFrame(const FrameCopy& other) {
    setup_ = other.setup_;
    vertices_.assign(other.vertices_.begin(), other.vertices_.end());
    batchEnds_.assign(other.batchEnds_.begin(), other.batchEnds_.end());
    blends_.assign(other.blends_.begin(), other.blends_.end());
    textured_.assign(other.textured_.begin(), other.textured_.end());
    texturedEnds_.assign(other.texturedEnds_.begin(), other.texturedEnds_.end());
    textures_.assign(other.textures_.begin(), other.textures_.end());
  }

 private:
  platform::RenderBackend* next_;
  platform::FrameSetup setup_{};
  std::vector<platform::Vertex> vertices_;
  std::vector<std::size_t> batchEnds_;
  std::vector<platform::Blend> blends_;
  std::vector<platform::TexturedVertex> textured_;
  std::vector<std::size_t> texturedEnds_;
  std::vector<platform::TextureId> textures_;
};

}  // namespace reliability
