// Keeps every frame a canvas hands over, for tests.
#include "ballpit/testing/recording_backend.h"

namespace platform {

void RecordingBackend::beginFrame(const FrameSetup& setup) {
  frames_.push_back({setup, {}, {}, false});
}

void RecordingBackend::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  if (frames_.empty() || frames_.back().ended) frames_.push_back({FrameSetup{}, {}, {}, false});
  frames_.back().drawCalls.emplace_back(vertices.begin(), vertices.end());
  frames_.back().blends.push_back(blend);
}

void RecordingBackend::endFrame() {
  if (!frames_.empty()) frames_.back().ended = true;
}

std::vector<Vertex> RecordingBackend::allVertices(const Frame& frame) {
  std::vector<Vertex> all;
  for (const auto& call : frame.drawCalls) all.insert(all.end(), call.begin(), call.end());
  return all;
}

}  // namespace platform
