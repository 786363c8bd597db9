// Images as GL textures, for both renderers.
#include "gl_textures.h"

#include "gl_api.h"

namespace platform {

GlTextures::~GlTextures() {
  for (const auto& [id, name] : names_) {
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
  }
}

bool GlTextures::create(TextureId id, int width, int height, std::span<const std::uint8_t> rgba) {
  if (maxSize_ == 0) {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxSize_ = size > 0 ? size : 64;
  }
  // Refused here, so that the context raises no error the first frame would end on.
  if (width <= 0 || height <= 0 || width > maxSize_ || height > maxSize_ ||
      rgba.size() != 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
      names_.contains(id)) {
    return false;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return false;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of RGBA8 are whole words anyway; set, as someone else may have changed it.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  names_.emplace(id, texture);
  return true;
}

void GlTextures::destroy(TextureId id) {
  const auto found = names_.find(id);
  if (found == names_.end()) return;
  const GLuint texture = found->second;
  glDeleteTextures(1, &texture);
  names_.erase(found);
}

unsigned GlTextures::find(TextureId id) const {
  const auto found = names_.find(id);
  return found != names_.end() ? found->second : 0;
}

void streamTexturedVertices(const GlBuffer& buffer, std::span<const TexturedVertex> vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
               GL_STREAM_DRAW);
}

}  // namespace platform
