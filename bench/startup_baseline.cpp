// The start-up baseline: the smallest GLFW program that opens the app's window (same hints,
// same size), clears it once to BASELINE_CLEAR, swaps, and then only waits for events until
// it is closed or killed. Prints nothing.
// With --paced it is the idle baseline instead: it clears the colour buffer and swaps every
// frame, and where the swap does not wait for the display it waits for events until 1/60 s
// after the frame began, the plain way to show an empty window at 60 Hz.
#include <GL/gl.h>

#include <cstring>

#include "platform/window_hints.h"
#include "plain_pacing.h"
#include "startup_colours.h"

namespace {

void runPaced(GLFWwindow* window) {
  bench::PlainPacing pacing;
  while (!glfwWindowShouldClose(window)) {
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glfwPollEvents();
    pacing.waitForNextFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool paced = argc > 1 && std::strcmp(argv[1], "--paced") == 0;
  if (glfwInit() != GLFW_TRUE) return 1;
  platform::applyWindowHints("ballpit_baseline");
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

  if (paced) {
    runPaced(window);
  } else {
    while (!glfwWindowShouldClose(window)) glfwWaitEvents();
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
