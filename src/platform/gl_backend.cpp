// The fixed-function side of drawing, for the desktop's compatibility-profile contexts.
#include "gl_backend.h"

#include <cstdio>
#include <string>

#include "gl_api.h"

namespace platform {

// Checks that the current context can do fixed-function drawing, and draws frames with it.
// beginFrame sets the projection and the switches that batches rely on. A batch then streams its
// vertices into the one shared buffer, points the client arrays at offsets in it, draws, and turns
// off the arrays and texturing it enabled. Blending is left as the batch set it, since the next
// batch to draw sets it again.
std::string missingGlFeatures() {
  const std::string needed = "OpenGL " + std::to_string(GL_NEEDED_MAJOR) + "." +
                             std::to_string(GL_NEEDED_MINOR) + " with the compatibility profile";
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (text == nullptr) return needed + " (the context gives no version)";
  const std::string version = text;
  int major = 0;
  int minor = 0;
  // Reading stops after the second number, so "4.5 (Compatibility Profile)" gives 4 and 5. Text
  // that starts with a word, such as "OpenGL ES 2.0", yields no number and is refused.
  if (std::sscanf(text, "%d.%d", &major, &minor) != 2) {
    return needed + " (the context's version \"" + version + "\" cannot be read)";
  }
  // The minor number counts only when the major ones are equal: 1.4 is refused, while 2.0 passes
  // although 0 is less than 5.
  if (major < GL_NEEDED_MAJOR || (major == GL_NEEDED_MAJOR && minor < GL_NEEDED_MINOR)) {
    return needed + " (the context is OpenGL " + version + ")";
  }
  // Contexts from 3.0 on may drop the fixed-function pipeline: forward-compatible ones from
  // 3.0, core-profile ones from 3.2.
  if (major >= 3) {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    GLint profile = 0;
    // The profile mask can be queried only from 3.2 on; asking a 3.0 or 3.1 context would raise a
    // GL error. There profile stays 0 and the flags alone decide.
    if (major > 3 || minor >= 2) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if ((profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0 ||
        (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0) {
      return needed + " (the context is OpenGL " + version + ", without the fixed-function "
             "pipeline)";
    }
  }
  return "";
}

GlBackend::GlBackend() = default;

GlBackend::~GlBackend() = default;

void GlBackend::beginFrame(const FrameSetup& setup) {
  beginGlFrame(setup);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Passing the height as bottom and 0 as top turns y downwards: with a height of 600, y = 0 lands
  // on the top edge and y = 600 on the bottom one.
  glOrtho(0.0, setup.projectionWidth, setup.projectionHeight, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // Set every frame, as beginGlFrame sets the rest, for the pipeline's own switches.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_MULTISAMPLE);
  // A triangle's vertices share one colour, so flat shading paints the same pixels and spares
  // the rasterizer interpolating it.
  glShadeModel(GL_FLAT);
}

void GlBackend::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  if (vertices.empty()) return;
  applyBlend(blend);
  streamVertices(vertexBuffer_, vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // While a buffer is bound, GL reads this pointer as a byte offset into it, so streamVertices has
  // to run first.
  glVertexPointer(2, GL_FLOAT, VERTEX_STRIDE, reinterpret_cast<const void*>(VERTEX_POSITION_BYTE));
  glColorPointer(4, GL_UNSIGNED_BYTE, VERTEX_STRIDE,
                 reinterpret_cast<const void*>(VERTEX_COLOR_BYTE));
  // The count is in vertices, not triangles: 6 vertices draw two triangles.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlBackend::drawTexturedTriangles(std::span<const TexturedVertex> vertices,
                                      TextureId texture, Blend blend) {
  const GLuint name = textures_.find(texture);
  // An id with no texture is found as 0, and its batch is dropped before any GL state changes.
  if (vertices.empty() || name == 0) return;
  applyBlend(blend);
  streamTexturedVertices(vertexBuffer_, vertices);
  glBindTexture(GL_TEXTURE_2D, name);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, TEXTURED_STRIDE,
                  reinterpret_cast<const void*>(TEXTURED_POSITION_BYTE));
  glTexCoordPointer(2, GL_FLOAT, TEXTURED_STRIDE,
                    reinterpret_cast<const void*>(TEXTURED_PLACE_BYTE));
  glColorPointer(4, GL_UNSIGNED_BYTE, TEXTURED_STRIDE,
                 reinterpret_cast<const void*>(TEXTURED_COLOR_BYTE));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // beginFrame turns texturing off just once a frame, so an untextured batch later in the same
  // frame depends on this.
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlBackend::endFrame() {}

bool GlBackend::createTexture(TextureId id, int width, int height,
                              std::span<const std::uint8_t> rgba) {
  return textures_.create(id, width, height, rgba);
}

void GlBackend::destroyTexture(TextureId id) { textures_.destroy(id); }

}  // namespace platform
