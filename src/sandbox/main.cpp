// The entry point: one window, one sandbox application, handed to the run loop for good.
#include <memory>

#include "ballpit/platform/app_window.h"
#include "sandbox/sandbox_app.h"

int main() {
  // Never destroyed: runApp ends the process.
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<SandboxApp>());
  return 0;
}
