// GLFW as the platform uses it, the one way its files include the library. On the desktop
// that is GLFW 3.3. In a browser it is emscripten's GLFW, a 3.2 that lacks some of 3.3's
// calls: for those this supplies what the page has, or does without, here and nowhere else.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

// Hints the browser's GLFW keeps but never reads: the canvas is sized by the page host, and a
// page has no X11 class.
#define GLFW_SCALE_TO_MONITOR 0x0002200C
#define GLFW_X11_CLASS_NAME 0x00024001
#define GLFW_X11_INSTANCE_NAME 0x00024002
#define GLFW_NO_ERROR 0

inline void glfwWindowHintString(int, const char*) {}

// Errors still reach the error callback as they happen; there is none kept to ask for.
inline int glfwGetError(const char** description) {
  if (description != nullptr) *description = nullptr;
  return GLFW_NO_ERROR;
}

// The content scale of a page is the browser's device pixel ratio.
inline void glfwGetWindowContentScale(GLFWwindow*, float* x, float* y) {
  const auto ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
  if (x != nullptr) *x = ratio;
  if (y != nullptr) *y = ratio;
}

// The ratio changes with the browser's zoom, which the page does without: the canvas keeps
// the density it opened at, and the browser scales it.
using GLFWwindowcontentscalefun = void (*)(GLFWwindow*, float, float);
inline GLFWwindowcontentscalefun glfwSetWindowContentScaleCallback(GLFWwindow*,
                                                                   GLFWwindowcontentscalefun) {
  return nullptr;
}
#endif

namespace platform {

/// The name of `key` in the keyboard's layout, or null when the library has none. The
/// browser's GLFW names no keys (it throws when asked), so there keys go by their codes alone.
inline const char* libraryKeyName(int key, int scancode) {
#ifdef __EMSCRIPTEN__
  (void)key;
  (void)scancode;
  return nullptr;
#else
  return key != GLFW_KEY_UNKNOWN ? glfwGetKeyName(key, scancode) : nullptr;
#endif
}

/// A scroll as the library reports it, in a wheel's notches, positive away from the user. The
/// browser's GLFW passes on the page's wheel deltas instead: pixels, positive towards the
/// user, 100 to a notch in the browsers we test in.
inline double libraryScrollNotches(double offset) {
#ifdef __EMSCRIPTEN__
  return -offset / 100;
#else
  return offset;
#endif
}

}  // namespace platform
