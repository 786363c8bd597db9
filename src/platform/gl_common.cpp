// The OpenGL calls both renderers make alike, for the desktop's OpenGL and for OpenGL ES 2.0.
#include "gl_common.h"

#include <cstdint>
#include <utility>

#include "gl_api.h"

namespace platform {
namespace {

// Holds the GL calls the renderers share: reading errors and limits, owning a buffer name,
// preparing a frame and uploading vertices. beginGlFrame sets the blend function once, and
// applyBlend merely switches blending on or off, so the frame must be begun first. streamVertices
// leaves its buffer bound for the caller to set its vertex pointers against.
GLfloat channel(std::uint8_t value) { return static_cast<GLfloat>(value) / 255.0f; }

std::string errorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
#ifdef GL_STACK_OVERFLOW
    // The matrix stacks are the desktop's alone.
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
#endif
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "GL error " + std::to_string(error);
  }
}

}  // namespace

std::string takeGlErrors() {
  std::string names;
  // A lost context can report an error on every call: a bounded drain.
  for (int i = 0; i < 16; ++i) {
    // One call returns and clears a single recorded error, so several calls may be needed to empty
    // them.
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

std::string glVersion() {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // A null result becomes an empty string, since a std::string cannot be built from null.
  return text != nullptr ? text : "";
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

// The source is left with id 0, so its destructor deletes nothing and the name keeps a single
// owner.
GlBuffer::GlBuffer(GlBuffer&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

GlBuffer& GlBuffer::operator=(GlBuffer&& other) noexcept {
  if (this != &other) {
    // The temporary takes the name held so far and deletes it when this block ends. Without the
    // self-check, moving a buffer onto itself would delete its own name.
    GlBuffer old(std::move(*this));
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void beginGlFrame(const FrameSetup& setup) {
  glViewport(0, 0, setup.viewportWidth, setup.viewportHeight);
  // GL takes channels from 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
  glClearColor(channel(setup.clearColor.r), channel(setup.clearColor.g),
               channel(setup.clearColor.b), channel(setup.clearColor.a));
  // The window has no depth or stencil buffer: nothing tests depth.
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void applyBlend(Blend blend) {
  if (blend == Blend::SourceAlpha) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
}

void streamVertices(const GlBuffer& buffer, std::span<const Vertex> vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer.id());
  // The size is in bytes: three vertices of 12 bytes each upload 36.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
               GL_STREAM_DRAW);
}

}  // namespace platform
