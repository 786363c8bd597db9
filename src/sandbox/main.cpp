// The entry point: one window, one sandbox application, handed to the run loop for good.
#include <iostream>
#include <memory>

#include "ballpit/platform/app_window.h"
#include "command_line.h"
#include "sandbox_app.h"

int main(int argc, char** argv) {
  // Options are answered before anything opens; without any the sandbox starts as always.
  if (argc > 1) {
    if (const auto status = handleCommandLine({argv + 1, argv + argc}, std::cout, std::cerr)) {
      return *status;
    }
  }

  // Never destroyed: runApp ends the process.
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<SandboxApp>());
  return 0;
}
