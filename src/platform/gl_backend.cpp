// The OpenGL side of drawing. The only file that includes GL headers.
#include "gl_backend.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {
namespace {

// A Vertex in the buffer: x and y as floats, then the colour as four bytes. A standard-layout
// class keeps its members in declaration order from its first byte on, and with no padding
// they lie back to back: x at 0, y right after it (glVertexPointer reads them as one pair),
// the colour after both.
static_assert(std::is_standard_layout_v<Vertex> && sizeof(Color) == 4 &&
                  sizeof(Vertex) == 2 * sizeof(float) + sizeof(Color),
              "the GL vertex layout assumes packed 2 floats + RGBA8");
constexpr std::size_t POSITION_BYTE = 0;
constexpr std::size_t COLOR_BYTE = 2 * sizeof(float);

constexpr GLsizei STRIDE = sizeof(Vertex);

GLfloat channel(std::uint8_t value) { return static_cast<GLfloat>(value) / 255.0f; }

std::string errorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "GL error " + std::to_string(error);
  }
}

}  // namespace

std::string missingGlFeatures() {
  const std::string needed = "OpenGL " + std::to_string(GL_NEEDED_MAJOR) + "." +
                             std::to_string(GL_NEEDED_MINOR) + " with the compatibility profile";
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (text == nullptr) return needed + " (the context gives no version)";
  const std::string version = text;
  int major = 0;
  int minor = 0;
  if (std::sscanf(text, "%d.%d", &major, &minor) != 2) {
    return needed + " (the context's version \"" + version + "\" cannot be read)";
  }
  if (major < GL_NEEDED_MAJOR || (major == GL_NEEDED_MAJOR && minor < GL_NEEDED_MINOR)) {
    return needed + " (the context is OpenGL " + version + ")";
  }
  // Contexts from 3.0 on may drop the fixed-function pipeline: forward-compatible ones from
  // 3.0, core-profile ones from 3.2.
  if (major >= 3) {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    GLint profile = 0;
    if (major > 3 || minor >= 2) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if ((profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0 ||
        (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0) {
      return needed + " (the context is OpenGL " + version + ", without the fixed-function "
             "pipeline)";
    }
  }
  return "";
}

std::string takeGlErrors() {
  std::string names;
  // A lost context can report an error on every call: a bounded drain.
  for (int i = 0; i < 16; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    if (!names.empty()) names += ", ";
    names += errorName(error);
  }
  return names;
}

ViewportLimit maxViewport() {
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  return {dims[0], dims[1]};
}

GlBuffer::GlBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  id_ = id;
}

GlBuffer::~GlBuffer() {
  if (id_ != 0) {
    const GLuint id = id_;
    glDeleteBuffers(1, &id);
  }
}

GlBuffer::GlBuffer(GlBuffer&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

GlBuffer& GlBuffer::operator=(GlBuffer&& other) noexcept {
  if (this != &other) {
    GlBuffer old(std::move(*this));
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

GlBackend::GlBackend() = default;

GlBackend::~GlBackend() = default;

void GlBackend::beginFrame(const FrameSetup& setup) {
  glViewport(0, 0, setup.viewportWidth, setup.viewportHeight);
  glClearColor(channel(setup.clearColor.r), channel(setup.clearColor.g),
               channel(setup.clearColor.b), channel(setup.clearColor.a));
  // The window has no depth or stencil buffer: nothing tests depth.
  glClear(GL_COLOR_BUFFER_BIT);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, setup.projectionWidth, setup.projectionHeight, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // Set every frame, so state left by anyone else cannot change what the batch looks like.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_MULTISAMPLE);
  // A triangle's vertices share one colour, so flat shading paints the same pixels and spares
  // the rasterizer interpolating it.
  glShadeModel(GL_FLAT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlBackend::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  if (vertices.empty()) return;
  // A software rasterizer pays for blending with a read of every covered pixel.
  if (blend == Blend::SourceAlpha) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.id());
  // A fresh data store each call: the driver need not wait for the previous draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
               GL_STREAM_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, STRIDE, reinterpret_cast<const void*>(POSITION_BYTE));
  glColorPointer(4, GL_UNSIGNED_BYTE, STRIDE,
                 reinterpret_cast<const void*>(COLOR_BYTE));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlBackend::endFrame() {}

}  // namespace platform
