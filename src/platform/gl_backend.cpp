// The OpenGL side of drawing. The only file that includes GL headers.
#include "platform/gl_backend.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {
namespace {

// A Vertex in the buffer: x and y as floats, then the colour as four bytes.
static_assert(std::is_standard_layout_v<Vertex> && sizeof(Vertex) == 12,
              "the GL vertex layout assumes packed 2 floats + RGBA8");
constexpr std::size_t POSITION_BYTE = 0;
constexpr std::size_t COLOR_BYTE = 2 * sizeof(float);

constexpr GLsizei STRIDE = sizeof(Vertex);

GLfloat channel(std::uint8_t value) { return static_cast<GLfloat>(value) / 255.0f; }

}  // namespace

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
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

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
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlBackend::drawTriangles(std::span<const Vertex> vertices) {
  if (vertices.empty()) return;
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
