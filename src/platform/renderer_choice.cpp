// The renderers' order: the default, or the one a user or a test asks for.
#include "renderer_choice.h"

#include <string>
#include <string_view>

#include "ballpit/platform/log.h"

namespace platform {

std::vector<Renderer> renderersToTry(const char* forced) {
  const std::string_view name = forced != nullptr ? forced : "";
  if (name == "fixed") return {Renderer::FixedFunction};
  if (name == "shaders") return {Renderer::Shaders};
  if (!name.empty()) {
    log(LogLevel::Error, "setupOpenGL : - BALLPIT_RENDERER=" + std::string(name) +
                             " names no renderer (fixed or shaders), so it is ignored -");
  }
  // Measured side by side on Mesa's llvmpipe, the fixed-function pipeline draws the same
  // frame for no less CPU or wall time than the shaders (docs/performance.md, "Drawing with
  // shaders"), so nothing speaks for it first: the shaders go first, as a browser draws them
  // and as core-only drivers need them, and the fixed-function pipeline serves drivers
  // without a 3.2 core profile.
  return {Renderer::Shaders, Renderer::FixedFunction};
}

}  // namespace platform
