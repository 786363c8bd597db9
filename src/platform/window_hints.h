// The window's format as the windowing library is asked for it: one place, so that the
// benchmarks' plain reference programs open exactly the window the platform opens.
#pragma once

#include "gl_backend.h"
#include "glfw.h"
#include "renderer_choice.h"
#include "shader_backend.h"

namespace platform {

/// After glfwInit, before glfwCreateWindow. A resizable, double-buffered RGBA 8/8/8/8 window
/// without depth or stencil buffer, opened at the display's content scale, with `className`
/// as its X11 class and instance name, and a context of the version `renderer` needs: OpenGL
/// 1.5 of any profile for the fixed-function one (what the plain reference programs draw
/// with too), 3.2 core-profile and forward-compatible for the shaders.
inline void applyWindowHints(const char* className,
                             Renderer renderer = Renderer::FixedFunction) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  // Drawing is 2-D in order: no depth or stencil buffer to allocate or clear.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  if (renderer == Renderer::Shaders) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, SHADER_GL_MAJOR);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, SHADER_GL_MINOR);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // Some systems make core-profile contexts only forward-compatible.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, GL_NEEDED_MAJOR);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, GL_NEEDED_MINOR);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
  }
  // Sizes are logical pixels: on a display of content scale s the window opens at s times
  // that many device pixels.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, className);
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, className);
}

}  // namespace platform
