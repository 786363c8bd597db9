// For the window tests of the renderers: the contexts they draw in, asked for with a window's
// hints, and a recorded frame drawn by a renderer and read back from the window.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ballpit/platform/render_backend.h"
#include "ballpit/testing/recording_backend.h"
#include "platform/window_hints.h"

namespace testsupport {

enum class Context { Compatibility, Core, Es2 };

/// The hints for a window with the context: the fixed-function renderer's for Compatibility,
/// the shader renderer's for the others.
inline void hintsFor(Context context) {
  platform::applyWindowHints("ballpit_test", context == Context::Compatibility
                                                 ? platform::Renderer::FixedFunction
                                                 : platform::Renderer::Shaders);
  if (context == Context::Es2) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE);
  }
}

/// Draws `frame` with `backend` in the current window of width x height, its images made from
/// `textures` first, and gives back the window's RGBA pixels, bottom row first.
inline std::vector<std::uint8_t> drawAndRead(
    platform::RenderBackend& backend, const platform::RecordingBackend::Frame& frame,
    const std::vector<platform::RecordingBackend::Texture>& textures, int width, int height) {
  for (const auto& texture : textures) {
    EXPECT_TRUE(backend.createTexture(texture.id, texture.width, texture.height, texture.rgba));
  }
  backend.beginFrame(frame.setup);
  std::size_t coloured = 0;
  std::size_t textured = 0;
  for (std::size_t i = 0; i < frame.drawCallCount(); ++i) {
    if (textured < frame.texturedCalls.size() && frame.texturedCalls[textured].index == i) {
      const auto& call = frame.texturedCalls[textured++];
      backend.drawTexturedTriangles(call.vertices, call.texture, call.blend);
    } else {
      backend.drawTriangles(frame.drawCalls[coloured], frame.blends[coloured]);
      ++coloured;
    }
  }
  backend.endFrame();
  glFinish();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height) * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace testsupport
