// The window's icon: the pixels tools/make_icon drew, committed as window_icon_pixels.inc,
// handed to GLFW.
#include "window_icon.h"

#include <array>
#include <cstddef>

#include "glfw.h"

namespace platform {
namespace {

#include "window_icon_pixels.inc"

}  // namespace

void setWindowIcon(GLFWwindow* window) {
  std::array<GLFWimage, std::size(ICON_IMAGES)> images;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // GLFW copies the pixels and never writes to them.
    images[i] = {ICON_IMAGES[i].size, ICON_IMAGES[i].size,
                 const_cast<unsigned char*>(ICON_IMAGES[i].rgba)};
  }
  glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());
}

}  // namespace platform
