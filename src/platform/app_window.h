// The window and the run loop. This is the one place that knows the windowing library.
#pragma once

#include <memory>

#include "platform/base_app.h"

namespace platform {

// The application's window. Construct it, open it with setupOpenGL, then hand the
// application to runApp; it lives until the process ends. Destroying a window that runApp
// never ran closes it (and shuts the windowing library down).
class AppWindow {
 public:
  AppWindow();
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // The library window, its OpenGL renderer and its canvas (defined in app_window.cpp).
  struct State;

 private:
  std::unique_ptr<State> state_;
  friend void setupOpenGL(AppWindow&, int, int, int);
};

// Mode 0 is a plain window (the only mode; other values log an error and open one too).
// Opens a resizable width x height window (window pixels) with an empty title and the X11
// class "ballpit", double-buffered RGBA 8/8/8/8 with a 24-bit depth buffer, makes its OpenGL
// context current and its canvas the current canvas, and sets the view size. If no window
// can be opened, logs a fatal error and ends the process with status 1.
void setupOpenGL(AppWindow& window, int width, int height, int mode);

// Takes ownership of `app` and runs it on the window opened last: seeds the random generator,
// setup, one update, then per frame update, clear, draw, swap, input. Input callbacks run
// only between frames; mouse callbacks only once the first frame has been swapped (earlier
// mouse events are dropped). A key's release carries the code its press was delivered with;
// a mouse release calls mouseReleased(x, y, button), then mouseReleased(). Never returns: Escape (after keyPressed) and a close request
// from the window system end the process with status 0 after the frame in which they came:
// BaseApp::exit, then the application is destroyed, then the renderer, the window and the
// windowing library. Ending the process through std::exit from anywhere else after runApp
// started runs the same shutdown from the process-exit handler.
// Without an open window it logs a fatal error and ends the process with status 1.
[[noreturn]] void runApp(std::unique_ptr<BaseApp> app);

// Swap interval 1 (each swap waits for the display's refresh) or 0. Does nothing without an
// open window.
void setVerticalSync(bool enabled);

}  // namespace platform
