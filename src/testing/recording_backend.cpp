// Keeps every frame a canvas hands over, for tests.
#include "ballpit/testing/recording_backend.h"

namespace platform {

// Records a renderer's calls in memory, frame by frame. Draws go to the last frame until endFrame
// marks it ended; a later draw then opens another. Vertices and pixels are copied, so the caller
// may reuse its buffers.
void RecordingBackend::beginFrame(const FrameSetup& setup) {
  frames_.emplace_back();
  frames_.back().setup = setup;
}

RecordingBackend::Frame& RecordingBackend::currentFrame() {
  // A draw outside beginFrame and endFrame still gets a frame, with no setup recorded.
  if (frames_.empty() || frames_.back().ended) frames_.emplace_back();
  return frames_.back();
}

void RecordingBackend::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  Frame& frame = currentFrame();
  frame.drawCalls.emplace_back(vertices.begin(), vertices.end());
  // Pushed in step with drawCalls: blends[i] belongs to drawCalls[i].
  frame.blends.push_back(blend);
}

void RecordingBackend::drawTexturedTriangles(std::span<const TexturedVertex> vertices,
                                             TextureId texture, Blend blend) {
  Frame& frame = currentFrame();
  // Read before the push, so the call does not count itself.
  const std::size_t index = frame.drawCallCount();
  frame.texturedCalls.push_back({texture, blend, {vertices.begin(), vertices.end()}, index});
}

bool RecordingBackend::createTexture(TextureId id, int width, int height,
                                     std::span<const std::uint8_t> rgba) {
  // A refused texture leaves no record.
  if (refuseTextures_) return false;
  created_.push_back({id, width, height, {rgba.begin(), rgba.end()}});
  return true;
}

void RecordingBackend::destroyTexture(TextureId id) { destroyed_.push_back(id); }

void RecordingBackend::endFrame() {
  if (!frames_.empty()) frames_.back().ended = true;
}

// Joins the untextured calls in draw order; textured vertices are left out.
std::vector<Vertex> RecordingBackend::allVertices(const Frame& frame) {
  std::vector<Vertex> all;
  for (const auto& call : frame.drawCalls) all.insert(all.end(), call.begin(), call.end());
  return all;
}

}  // namespace platform
