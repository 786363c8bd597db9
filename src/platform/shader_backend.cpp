// The shader side of drawing: GLSL ES 1.00 for OpenGL ES 2.0 and WebGL 1, GLSL 1.50 for the
// desktop's core profiles. No glGetError on the way of a frame: in a browser each one waits
// for the GPU process.
#include "shader_backend.h"

#include <string>
#include <utility>

#include "gl_api.h"

namespace platform {
namespace {

// The attributes' locations, bound before the link.
constexpr GLuint POSITION_ATTRIBUTE = 0;
constexpr GLuint COLOR_ATTRIBUTE = 1;
constexpr GLuint PLACE_ATTRIBUTE = 2;
constexpr const char* ATTRIBUTES[] = {"position", "color"};
constexpr const char* TEXTURED_ATTRIBUTES[] = {"position", "color", "place"};

// mediump keeps 8-bit colour channels exact (10 bits of mantissa at least).
constexpr std::string_view ES100_VERTEX = R"(#version 100
attribute vec2 position;
attribute vec4 color;
uniform mat4 projection;
varying mediump vec4 vertexColor;
void main() {
  vertexColor = color;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

constexpr std::string_view ES100_FRAGMENT = R"(#version 100
precision mediump float;
varying mediump vec4 vertexColor;
void main() {
  gl_FragColor = vertexColor;
}
)";

// A triangle's vertices share one colour: flat, it is passed on as it is rather than
// interpolated.
constexpr std::string_view CORE150_VERTEX = R"(#version 150
in vec2 position;
in vec4 color;
uniform mat4 projection;
flat out vec4 vertexColor;
void main() {
  vertexColor = color;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

constexpr std::string_view CORE150_FRAGMENT = R"(#version 150
flat in vec4 vertexColor;
out vec4 fragmentColor;
void main() {
  fragmentColor = vertexColor;
}
)";

// The textured program: the same projection and colour, and the texel at the vertex's place
// in the texture times that colour. Places in a large texture need more than mediump's 10
// bits, and a fragment shader's samplers default to lowp, which rounds the texels: highp
// gives the fixed-function renderer's pixels, where the context has it.
constexpr std::string_view ES100_TEXTURED_VERTEX = R"(#version 100
attribute vec2 position;
attribute vec4 color;
attribute vec2 place;
uniform mat4 projection;
varying mediump vec4 vertexColor;
varying highp vec2 texturePlace;
void main() {
  vertexColor = color;
  texturePlace = place;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

constexpr std::string_view ES100_TEXTURED_FRAGMENT = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision mediump float;
#endif
uniform sampler2D image;
varying mediump vec4 vertexColor;
varying vec2 texturePlace;
void main() {
  gl_FragColor = texture2D(image, texturePlace) * vertexColor;
}
)";

constexpr std::string_view CORE150_TEXTURED_VERTEX = R"(#version 150
in vec2 position;
in vec4 color;
in vec2 place;
uniform mat4 projection;
flat out vec4 vertexColor;
out vec2 texturePlace;
void main() {
  vertexColor = color;
  texturePlace = place;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

constexpr std::string_view CORE150_TEXTURED_FRAGMENT = R"(#version 150
uniform sampler2D image;
flat in vec4 vertexColor;
in vec2 texturePlace;
out vec4 fragmentColor;
void main() {
  fragmentColor = texture(image, texturePlace) * vertexColor;
}
)";

GlProgram::Sources texturedSourcesFor(GlslVersion glsl) {
  if (glsl == GlslVersion::Es100) {
    return {ES100_TEXTURED_VERTEX, ES100_TEXTURED_FRAGMENT, TEXTURED_ATTRIBUTES, nullptr};
  }
  return {CORE150_TEXTURED_VERTEX, CORE150_TEXTURED_FRAGMENT, TEXTURED_ATTRIBUTES,
          "fragmentColor"};
}

GlProgram::Sources sourcesFor(GlslVersion glsl) {
  if (glsl == GlslVersion::Es100) return {ES100_VERTEX, ES100_FRAGMENT, ATTRIBUTES, nullptr};
  return {CORE150_VERTEX, CORE150_FRAGMENT, ATTRIBUTES, "fragmentColor"};
}

std::string_view versionName(GlslVersion glsl) {
  return glsl == GlslVersion::Es100 ? "GLSL ES 1.00" : "GLSL 1.50";
}

// A driver's log on one line: its line breaks become " / ", the last one dropped.
std::string oneLine(std::string log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == ' ' || log.back() == '\0')) {
    log.pop_back();
  }
  if (log.empty()) return "(the driver gives no reason)";
  std::string line;
  for (const char c : log) {
    if (c == '\n') {
      line += " / ";
    } else {
      line += c;
    }
  }
  return line;
}

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  return oneLine(std::move(log));
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
  return oneLine(std::move(log));
}

// A compiled shader of `type`, or 0 with `error` set.
GLuint compile(GLenum type, std::string_view source, std::string& error) {
  const char* stage = type == GL_VERTEX_SHADER ? "the vertex shader" : "the fragment shader";
  const GLuint shader = glCreateShader(type);
  if (shader == 0) {
    error = std::string("the context makes no object for ") + stage;
    return 0;
  }
  const GLchar* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  error = std::string(stage) + " does not compile: " + shaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

#ifdef __EMSCRIPTEN__
// WebGL 1 has no vertex array objects, and GLSL ES 1.00 draws without one.
GLuint makeVertexArray(GlslVersion) { return 0; }
void bindVertexArray(GLuint) {}
void deleteVertexArray(GLuint) {}
void disableMultisampling(GlslVersion) {}
#else
// Multisampling has a switch in desktop OpenGL alone (OpenGL ES 2.0 contexts refuse it).
void disableMultisampling(GlslVersion glsl) {
  if (glsl == GlslVersion::Core150) glDisable(GL_MULTISAMPLE);
}
GLuint makeVertexArray(GlslVersion glsl) {
  if (glsl != GlslVersion::Core150) return 0;
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return id;
}
// 0 unbinds.
void bindVertexArray(GLuint id) { glBindVertexArray(id); }
void deleteVertexArray(GLuint id) {
  if (id != 0) glDeleteVertexArrays(1, &id);
}
#endif

}  // namespace

GlProgram::GlProgram(const Sources& sources) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, sources.vertex, error_);
  if (vertex == 0) return;
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, sources.fragment, error_);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return;
  }
  const GLuint program = glCreateProgram();
  if (program == 0) {
    error_ = "the context makes no program object";
  } else {
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (GLuint i = 0; i < sources.attributes.size(); ++i) {
      glBindAttribLocation(program, i, sources.attributes[i]);
    }
#ifndef __EMSCRIPTEN__
    if (sources.fragmentOutput != nullptr) {
      glBindFragDataLocation(program, 0, sources.fragmentOutput);
    }
#endif
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
      id_ = program;
    } else {
      error_ = "the program does not link: " + programLog(program);
      glDeleteProgram(program);
    }
  }
  // A linked program keeps what it needs; the shaders go once it lets go of them.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
}

GlProgram::~GlProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}

GlProgram::GlProgram(GlProgram&& other) noexcept
    : id_(std::exchange(other.id_, 0)), error_(std::move(other.error_)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    GlProgram old(std::move(*this));
    id_ = std::exchange(other.id_, 0);
    error_ = std::move(other.error_);
  }
  return *this;
}

ShaderBackend::ShaderBackend(GlslVersion glsl)
    : glsl_(glsl), program_(sourcesFor(glsl)), vertexArray_(makeVertexArray(glsl)) {
  if (!ready()) {
    error_ = "the " + std::string(versionName(glsl)) + " program does not build: " +
             program_.error();
    return;
  }
  projectionLocation_ = glGetUniformLocation(program_.id(), "projection");
}

ShaderBackend::~ShaderBackend() { deleteVertexArray(vertexArray_); }

void ShaderBackend::beginFrame(const FrameSetup& setup) {
  beginGlFrame(setup);
  disableMultisampling(glsl_);
  // glOrtho(0, width, height, 0, -1, 1) as the fixed-function pipeline computes it, in
  // floats, so that every vertex lands where GlBackend puts it.
  const float width = setup.projectionWidth;
  const float height = setup.projectionHeight;
  const float left = 0;
  const float top = 0;
  const float near = -1;
  const float far = 1;
  projection_[0] = 2.0f / (width - left);
  projection_[5] = 2.0f / (top - height);
  projection_[10] = -2.0f / (far - near);
  projection_[12] = -(width + left) / (width - left);
  projection_[13] = -(top + height) / (top - height);
  projection_[14] = -(far + near) / (far - near);
  projection_[15] = 1;
}

void ShaderBackend::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  if (vertices.empty() || !ready()) return;
  applyBlend(blend);
  glUseProgram(program_.id());
  glUniformMatrix4fv(projectionLocation_, 1, GL_FALSE, projection_);
  if (vertexArray_ != 0) bindVertexArray(vertexArray_);
  streamVertices(vertexBuffer_, vertices);
  glEnableVertexAttribArray(POSITION_ATTRIBUTE);
  glEnableVertexAttribArray(COLOR_ATTRIBUTE);
  glVertexAttribPointer(POSITION_ATTRIBUTE, 2, GL_FLOAT, GL_FALSE, VERTEX_STRIDE,
                        reinterpret_cast<const void*>(VERTEX_POSITION_BYTE));
  glVertexAttribPointer(COLOR_ATTRIBUTE, 4, GL_UNSIGNED_BYTE, GL_TRUE, VERTEX_STRIDE,
                        reinterpret_cast<const void*>(VERTEX_COLOR_BYTE));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glDisableVertexAttribArray(COLOR_ATTRIBUTE);
  glDisableVertexAttribArray(POSITION_ATTRIBUTE);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (vertexArray_ != 0) bindVertexArray(0);
  glUseProgram(0);
}

void ShaderBackend::drawTexturedTriangles(std::span<const TexturedVertex> vertices,
                                          TextureId texture, Blend blend) {
  const GLuint name = textures_.find(texture);
  if (vertices.empty() || name == 0 || !texturedReady()) return;
  applyBlend(blend);
  glUseProgram(texturedProgram_->id());
  glUniformMatrix4fv(texturedProjectionLocation_, 1, GL_FALSE, projection_);
  glBindTexture(GL_TEXTURE_2D, name);
  if (vertexArray_ != 0) bindVertexArray(vertexArray_);
  streamTexturedVertices(vertexBuffer_, vertices);
  glEnableVertexAttribArray(POSITION_ATTRIBUTE);
  glEnableVertexAttribArray(COLOR_ATTRIBUTE);
  glEnableVertexAttribArray(PLACE_ATTRIBUTE);
  glVertexAttribPointer(POSITION_ATTRIBUTE, 2, GL_FLOAT, GL_FALSE, TEXTURED_STRIDE,
                        reinterpret_cast<const void*>(TEXTURED_POSITION_BYTE));
  glVertexAttribPointer(PLACE_ATTRIBUTE, 2, GL_FLOAT, GL_FALSE, TEXTURED_STRIDE,
                        reinterpret_cast<const void*>(TEXTURED_PLACE_BYTE));
  glVertexAttribPointer(COLOR_ATTRIBUTE, 4, GL_UNSIGNED_BYTE, GL_TRUE, TEXTURED_STRIDE,
                        reinterpret_cast<const void*>(TEXTURED_COLOR_BYTE));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  // The coloured program's draws must not find this array on.
  glDisableVertexAttribArray(PLACE_ATTRIBUTE);
  glDisableVertexAttribArray(COLOR_ATTRIBUTE);
  glDisableVertexAttribArray(POSITION_ATTRIBUTE);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (vertexArray_ != 0) bindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void ShaderBackend::endFrame() {}

bool ShaderBackend::texturedReady() {
  if (!texturedProgram_) {
    texturedProgram_.emplace(texturedSourcesFor(glsl_));
    if (texturedProgram_->id() != 0) {
      texturedProjectionLocation_ =
          glGetUniformLocation(texturedProgram_->id(), "projection");
      // The texture is always on unit 0.
      glUseProgram(texturedProgram_->id());
      glUniform1i(glGetUniformLocation(texturedProgram_->id(), "image"), 0);
      glUseProgram(0);
    }
  }
  return texturedProgram_->id() != 0;
}

bool ShaderBackend::createTexture(TextureId id, int width, int height,
                                  std::span<const std::uint8_t> rgba) {
  return ready() && texturedReady() && textures_.create(id, width, height, rgba);
}

void ShaderBackend::destroyTexture(TextureId id) { textures_.destroy(id); }

}  // namespace platform
