// The window and the run loop. This is the one place that knows the windowing library.
#pragma once

#include <memory>
#include <string_view>

#include "ballpit/platform/base_app.h"

namespace platform {

/// The application's window. Construct it, open it with setupOpenGL, then hand the
/// application to runApp; it lives until the process ends. Destroying a window that runApp
/// never ran closes it (and shuts the windowing library down).
class AppWindow {
 public:
  AppWindow();
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  /// The library window, its OpenGL renderer and its frame pipeline (private to the platform).
  struct State;

 private:
  std::unique_ptr<State> state_;
  friend void setupOpenGL(AppWindow&, int, int, int);
};

/// Mode 0 is a plain window (the only mode; other values log an error and open one too).
/// Opens a resizable width x height window with an empty title and the X11 class "ballpit".
/// The size is in logical pixels: on a display of content scale s, as the window system
/// reports it, the window has s times as many device pixels (graphics.h). The window is
/// double-buffered RGBA 8/8/8/8 without depth or stencil buffer. Makes its OpenGL context
/// current and its canvas the current canvas, and sets the view size.
///
/// The window draws with the first of two renderers that works; both paint the same pixels,
/// for the same CPU and wall time on Mesa's software renderer.
///   1. The shader one: GLSL 1.50 in a window whose context is asked for OpenGL 3.2, core
///      profile, forward-compatible.
///   2. Otherwise, that window closed again, the fixed-function one: the context is asked for
///      OpenGL 1.5 (for buffer objects) and checked for the compatibility profile's
///      fixed-function pipeline.
/// Which one draws, on which OpenGL version, and why any before it could not, is logged at
/// Notice. The environment variable BALLPIT_RENDERER allows one alone, for tests and bug
/// reports: `fixed` or `shaders`; any other value logs an Error and is ignored. If no
/// renderer can draw, logs one fatal error that names every attempt's reason and ends the
/// process with status 1.
///
/// Built for a browser (docs/web.md), the window is the page's canvas: width x height CSS
/// pixels, with the display's devicePixelRatio as its content scale, drawn with the shader
/// renderer (GLSL ES 1.00) on WebGL 1; without WebGL the fatal error is also shown on the
/// page.
void setupOpenGL(AppWindow& window, int width, int height, int mode);

/// Takes ownership of `app` and runs it on the window opened last. Never returns. In a
/// browser it hands the loop to the page, which runs one pass per animation frame, and
/// returns to the browser for good: the caller's locals are gone from then on. There nothing
/// paces or polls (the browser does both), OpenGL errors are checked on the first frame only,
/// and Escape ends the application as below, stops the loop and has the page say so.
///
/// Callbacks, in this order:
///   1. setup, once the random generator is seeded, then one update.
///   2. Per frame: update, clear, draw, swap (unless the picture is unchanged, see
///      setSkipUnchangedFrames), then the input that arrived meanwhile.
/// Frames follow the display's refresh: where the swap returns without waiting for it, the
/// loop handles input until the next refresh is due (at the primary monitor's rate, 60 Hz
/// when that is unknown), so input still arrives only between frames.
/// Input callbacks run only between frames, by these rules:
///   - Mouse callbacks start once the first frame has been swapped; earlier mouse events are
///     dropped, though the pointer position is still kept in BaseApp::mouseX and mouseY.
///   - The pointer moving while any button is held is a drag (with the button pressed last),
///     otherwise a move. A release calls mouseReleased(x, y, button), then mouseReleased().
///   - A key's release carries the code its press was delivered with, even when a modifier
///     went up first ('A' is released as 'A').
///   - A resize sets the view size (getWidth, getHeight) before windowResized hears of it.
///   - Files dropped onto the window reach dragEvent at the pointer's position.
///   - After Escape or a close request every later event is ignored.
///
/// Escape (after keyPressed; unless setQuitOnEscape(false)) and a close request from the window
/// system end the process with status 0 after the frame in which they came. Shutdown, in this order:
///   1. BaseApp::exit.
///   2. The application is destroyed.
///   3. The renderer, the window and the windowing library are closed.
/// Ending the process through std::exit from anywhere else after runApp started runs the same
/// shutdown from the process-exit handler. Without an open window runApp logs a fatal error
/// and ends the process with status 1.
///
/// OpenGL errors raised by the first frame log one fatal error and end the process with
/// status 1; debug builds log later frames' errors at Error. A window larger than OpenGL's
/// viewport limit is reported once at Warning.
[[noreturn]] void runApp(std::unique_ptr<BaseApp> app);

/// Swap interval 1 (each swap waits for the display's refresh) or 0. Does nothing without an
/// open window.
void setVerticalSync(bool enabled);

/// The window's title, as UTF-8 (empty as setupOpenGL opens it). Does nothing without an open
/// window.
void setWindowTitle(std::string_view title);
/// Seconds of real time between the starts of the last two frames; 0 before the second, and
/// 0 without an open window.
double getFrameTime();
/// Frames that started in the last second of real time; 0 without an open window.
double getFrameRate();
/// On by default: Escape's press ends the program (see runApp). Off, Escape reaches
/// keyPressed and keyReleased like any key, and only a close request from the window system
/// ends the program. May be called once setupOpenGL has opened the window, before runApp or
/// from any callback; does nothing before.
void setQuitOnEscape(bool enabled);

/// A still picture costs nothing: update and draw run every frame, but a frame that would show
/// exactly what the window already shows (the same clear colour, viewport, projection, content
/// scale and every vertex the canvas recorded, bit for bit) is not sent to OpenGL and not
/// swapped. The window system's own requests to redraw (an expose, a resize, a change of
/// content scale, iconify and restore) and the first frame are always drawn and swapped.
/// On by default. An application that draws with OpenGL itself, past the canvas, either turns
/// it off (then every frame is cleared, drawn and swapped) or calls markFrameChanged whenever
/// its own drawing changed. Acts on the frames of the application that runs (the window's,
/// once setupOpenGL has opened it); does nothing without one.
void setSkipUnchangedFrames(bool enabled);
/// The frame being drawn, or the next one when called between frames, is sent to OpenGL and
/// swapped whatever the canvas recorded. Called from draw, it clears the frame at once, so
/// OpenGL drawing of the application's own that follows it lands on the cleared frame (the
/// canvas's drawing comes last, when the frame ends). Acts on the frames of the application
/// that runs, as setSkipUnchangedFrames does; does nothing without one.
void markFrameChanged();

}  // namespace platform
