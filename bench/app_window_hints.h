// The app's window format for the benchmarks' own GLFW programs: the hints setupOpenGL gives
// its window (app_window.cpp), so that a reference program draws into the same framebuffer.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace bench {

// After glfwInit, before glfwCreateWindow. `className` is the window's WM_CLASS.
inline void appWindowHints(const char* className) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, className);
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, className);
}

}  // namespace bench
