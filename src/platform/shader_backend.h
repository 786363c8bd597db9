// The OpenGL renderer over shaders, for OpenGL ES 2.0 and WebGL 1 and for desktop
// core-profile contexts: one small program, one streamed vertex buffer, one draw call per
// flushed batch.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ballpit/platform/render_backend.h"
#include "gl_common.h"
#include "gl_textures.h"

namespace platform {

/// The desktop context ShaderBackend is made for with GlslVersion::Core150: 3.2, core profile,
/// forward-compatible. The window asks for exactly this.
inline constexpr int SHADER_GL_MAJOR = 3;
inline constexpr int SHADER_GL_MINOR = 2;

/// The dialect of GLSL that ShaderBackend's program is written in.
enum class GlslVersion {
  Es100,    ///< "#version 100": OpenGL ES 2.0, WebGL 1
  Core150,  ///< "#version 150": desktop OpenGL 3.2 and later, core profile
};

/// A linked GLSL program of one vertex and one fragment shader, deleted with its owner.
/// Move-only; needs a current context for its whole life.
class GlProgram {
 public:
  struct Sources {
    std::string_view vertex;
    std::string_view fragment;
    /// Vertex attribute i is bound to location i.
    std::span<const char* const> attributes;
    /// The fragment shader's colour output, bound to draw buffer 0; null for GLSL ES 1.00's
    /// gl_FragColor.
    const char* fragmentOutput = nullptr;
  };

  /// Compiles and links. On failure it owns nothing (id() is 0) and error() says which stage
  /// failed, with the driver's log on the same line.
  explicit GlProgram(const Sources& sources);
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  unsigned id() const { return id_; }
  /// Empty once linked.
  const std::string& error() const { return error_; }

 private:
  unsigned id_ = 0;
  std::string error_;
};

/// Draws with one GLSL program: positions in logical pixels through an orthographic projection
/// with the origin at the top-left, y downwards (the fixed-function renderer's, bit for bit),
/// each vertex's RGBA8 colour normalised and kept flat across its triangle; one buffer
/// streamed per batch, blending by source alpha only for the batches that ask for it, no depth
/// test. The same pixels as GlBackend. Needs a current context for its whole life: OpenGL ES
/// 2.0 or WebGL 1 for Es100, desktop OpenGL 3.2 or later (any profile) for Core150. Prints
/// nothing: when its program cannot be built, ready() is false, error() says why, and every
/// frame is cleared but nothing is drawn on it. Never calls glGetError.
class ShaderBackend final : public RenderBackend {
 public:
  explicit ShaderBackend(GlslVersion glsl);
  ~ShaderBackend() override;
  ShaderBackend(const ShaderBackend&) = delete;
  ShaderBackend& operator=(const ShaderBackend&) = delete;

  bool ready() const { return program_.id() != 0; }
  /// Why the program could not be built, naming the GLSL version; empty when ready.
  const std::string& error() const { return error_; }

  /// Viewport (0, 0, viewportWidth, viewportHeight); the colour buffer (the only one) cleared
  /// to clearColor; the projection for projectionWidth x projectionHeight logical pixels.
  void beginFrame(const FrameSetup& setup) override;
  /// One glDrawArrays(GL_TRIANGLES) of the vertices, uploaded by orphaning the buffer, with
  /// GL_BLEND on only for Blend::SourceAlpha. The program, the buffer and the vertex array
  /// object are unbound again afterwards.
  void drawTriangles(std::span<const Vertex> vertices, Blend blend) override;
  /// The same with a second program, which multiplies each texel by the vertices' colour.
  void drawTexturedTriangles(std::span<const TexturedVertex> vertices, TextureId texture,
                             Blend blend) override;
  void endFrame() override;
  /// The textured program is built with the first texture: a program that draws no image
  /// never compiles it. False when it cannot be built, or as GlTextures::create.
  bool createTexture(TextureId id, int width, int height,
                     std::span<const std::uint8_t> rgba) override;
  void destroyTexture(TextureId id) override;

 private:
  /// Builds the textured program once; whether it is there.
  bool texturedReady();

  GlslVersion glsl_;
  GlProgram program_;
  std::string error_;
  int projectionLocation_ = -1;
  /// Tried at most once.
  std::optional<GlProgram> texturedProgram_;
  int texturedProjectionLocation_ = -1;
  GlTextures textures_;
  /// Column-major, as glUniformMatrix4fv takes it.
  float projection_[16] = {};
  GlBuffer vertexBuffer_;
  /// A core profile draws only through a vertex array object; 0 for OpenGL ES 2.0.
  unsigned vertexArray_ = 0;
};

}  // namespace platform
