// The sandbox drawn the plain way, the frame-cost benchmark's reference program: the same
// SandboxApp (world, circles, input handling) in a GLFW window of the app's format, each frame
// updated, drawn by ImmediateRenderer and swapped, with vertical sync asked for as the app
// asks; where the swap does not wait for the display it waits for events until 1/60 s after
// the frame began, the plain way to keep to 60 Hz, so that both programs draw the same frames
// at the same rate. Mouse releases add circles, arrow keys and backspace act on release,
// Escape quits.
// WM_CLASS "ballpit_plain". Prints nothing.
#include "platform/window_hints.h"

#include <cmath>

#include "immediate_renderer.h"
#include "plain_pacing.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"
#include "ballpit/platform/random.h"
#include "sandbox/sandbox_app.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

SandboxApp& appOf(GLFWwindow* window) {
  return *static_cast<SandboxApp*>(glfwGetWindowUserPointer(window));
}

int sandboxKey(int key) {
  switch (key) {
    case GLFW_KEY_LEFT: return platform::KEY_LEFT;
    case GLFW_KEY_UP: return platform::KEY_UP;
    case GLFW_KEY_RIGHT: return platform::KEY_RIGHT;
    case GLFW_KEY_DOWN: return platform::KEY_DOWN;
    case GLFW_KEY_BACKSPACE: return platform::KEY_BACKSPACE;
    default: return 0;
  }
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
  if (action == GLFW_RELEASE) appOf(window).keyReleased(sandboxKey(key));
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
  if (action != GLFW_RELEASE) return;
  double x = 0;
  double y = 0;
  glfwGetCursorPos(window, &x, &y);
  appOf(window).mouseReleased(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                              button);
}

}  // namespace

int main() {
  if (glfwInit() != GLFW_TRUE) return 1;
  platform::applyWindowHints("ballpit_plain");
  GLFWwindow* window = glfwCreateWindow(WIDTH, HEIGHT, "", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  platform::setViewSize(WIDTH, HEIGHT);
  platform::seedRandom();
  SandboxApp app;
  app.setup();
  app.update();
  glfwSetWindowUserPointer(window, &app);
  glfwSetKeyCallback(window, onKey);
  glfwSetMouseButtonCallback(window, onMouseButton);

  bench::ImmediateRenderer renderer;
  bench::PlainPacing pacing;
  while (glfwWindowShouldClose(window) != GLFW_TRUE) {
    app.update();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    renderer.frame(app, width, height);
    glfwSwapBuffers(window);
    glfwPollEvents();
    pacing.waitForNextFrame();
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
