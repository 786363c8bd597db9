// The start-up baseline: the smallest GLFW program that opens the app's window (same hints,
// same size), clears it once to BASELINE_CLEAR, swaps, and then only waits for events until
// it is closed or killed. Prints nothing.
#include <GL/gl.h>

#include "app_window_hints.h"
#include "startup_colours.h"

int main() {
  if (glfwInit() != GLFW_TRUE) return 1;
  bench::appWindowHints("ballpit_baseline");
  GLFWwindow* window = glfwCreateWindow(1024, 768, "", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);  // as the app's setup asks for

  glClearColor(bench::BASELINE_CLEAR.r / 255.0f, bench::BASELINE_CLEAR.g / 255.0f,
               bench::BASELINE_CLEAR.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(window);

  while (!glfwWindowShouldClose(window)) glfwWaitEvents();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
