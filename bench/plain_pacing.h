// How the benchmarks' own GLFW programs keep to 60 Hz where the swap does not wait for the
// display: the plain way, waiting for events until 1/60 s after the frame began.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace bench {

class PlainPacing {
 public:
  static constexpr double PERIOD_S = 1.0 / 60;

  // After the frame's swap and poll: handles events until the next frame is due.
  void waitForNextFrame() {
    for (double left = frameStartS_ + PERIOD_S - glfwGetTime(); left > 0;
         left = frameStartS_ + PERIOD_S - glfwGetTime()) {
      glfwWaitEventsTimeout(left);
    }
    frameStartS_ = glfwGetTime();
  }

 private:
  double frameStartS_ = glfwGetTime();
};

}  // namespace bench
