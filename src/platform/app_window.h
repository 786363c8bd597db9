// The window and the run loop. This is the one place that knows the windowing library.
#pragma once

#include <memory>

#include "platform/base_app.h"

namespace platform {

// The application's window. Construct it, open it with setupOpenGL, then hand the
// application to runApp; it lives until the process ends.
class AppWindow {
 public:
  AppWindow();
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
  friend void setupOpenGL(AppWindow&, int, int, int);
};

// Mode 0 is a plain window (the only mode). Opens a width x height window with an empty title,
// double-buffered RGBA with depth, and makes its OpenGL renderer current. If no window can be
// opened, logs a fatal error and ends the process with status 1.
void setupOpenGL(AppWindow& window, int width, int height, int mode);

// Takes ownership of `app` and runs it on the window opened last: seeds the random generator,
// setup, one update, then per frame update, clear, draw, swap, input. Never returns: Escape
// (after keyPressed) and a close request from the window system end the process with status 0,
// after BaseApp::exit, and the application is destroyed before the window.
[[noreturn]] void runApp(std::unique_ptr<BaseApp> app);

// Swap interval 1 (wait for the display's refresh) or 0.
void setVerticalSync(bool enabled);

}  // namespace platform
