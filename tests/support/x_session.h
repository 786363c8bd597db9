// A private X server for tests, and what a test does with the windows on it: find them, read
// their pixels, send them input and close requests.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace testsupport {

using namespace std::chrono_literals;

// Generous: a loaded machine rendering in software can be slow to show a window.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT = 20s;

// The screen of a test's X server. A dpi other than 96 is also set as Xft.dpi in the
// server's resources, which is how desktops tell programs their content scale (dpi / 96).
struct XvfbScreen {
  int width = 1280;
  int height = 1024;
  int dpi = 96;
};

// Xvfb on a display number of its own choosing (-displayfd), without TCP, without resetting
// when its last client goes, with one screen of 24-bit colour. Stopped on destruction.
class Xvfb {
 public:
  explicit Xvfb(XvfbScreen screen = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // False when the server did not come up; error() tells why.
  bool ready() const { return !name_.empty(); }
  const std::string& error() const { return error_; }
  // ":N".
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<Process> server_;
  std::string name_;
  std::string error_;
};

// An Xvfb and a connection of the test to it; the resources are loaded before any program
// of the test connects.
class XServer {
 public:
  explicit XServer(XvfbScreen screen = {});
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // False when the server did not come up; error() tells why.
  bool ready() const { return display_ != nullptr; }
  const std::string& error() const { return error_; }
  // ":N".
  const std::string& name() const { return server_.name(); }
  Display* display() const { return display_; }
  // This process's environment with DISPLAY set to this server.
  std::vector<std::string> environment() const { return environmentWithDisplay(name()); }

  // Runs xdotool on this server with `args` (XTEST input goes to the focused window) and
  // gives its waitForExit result.
  std::string xdotool(const std::vector<std::string>& args) const;

 private:
  Xvfb server_;
  std::string error_;
  Display* display_ = nullptr;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb BLACK{0, 0, 0};
inline constexpr Rgb WHITE{255, 255, 255};

// A copy of a window's pixels, row by row from the top-left corner.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A rectangle of pixels, both ends included.
struct PixelBox {
  int left;
  int top;
  int right;
  int bottom;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The smallest box around every pixel of `colour`, or nothing if there is none.
std::optional<PixelBox> boundsOf(const Image& image, Rgb colour);
// The same around every pixel that `wanted` accepts.
std::optional<PixelBox> boundsOf(const Image& image, const std::function<bool(Rgb)>& wanted);
// How many pixels outside `box` are not `colour`.
int countOutside(const Image& image, const PixelBox& box, Rgb colour);
// How many pixels inside `box` are neither `a` nor `b`.
int countInsideOtherThan(const Image& image, const PixelBox& box, Rgb a, Rgb b);

// A 4-connected region of pixels of one exact colour.
struct Blob {
  Rgb colour;
  int pixels = 0;
  PixelBox box{0, 0, -1, -1};
  int width() const { return box.right - box.left + 1; }
  int height() const { return box.bottom - box.top + 1; }
  // The middle of the box in window coordinates, where pixel x spans x to x + 1.
  double centreX() const { return (box.left + box.right + 1) / 2.0; }
  double centreY() const { return (box.top + box.bottom + 1) / 2.0; }
};

// Every blob of a colour that `wanted` accepts, in the order of their first pixel (row by row).
// Black, the background, is never asked about and never makes a blob.
std::vector<Blob> blobsOf(const Image& image, const std::function<bool(Rgb)>& wanted);

// The children of the root window, bottom first; empty if they cannot be listed.
std::vector<Window> topLevelWindows(Display* display);
// The process id the window's _NET_WM_PID holds, or nothing if it is unset.
std::optional<pid_t> windowPid(Display* display, Window window);
// The viewable top-level window of WM_CLASS `className` whose _NET_WM_PID is `pid`.
std::optional<Window> findWindow(Display* display, const std::string& className, pid_t pid);
// findWindow, retried until it succeeds or `timeout` passes.
std::optional<Window> waitForWindow(Display* display, const std::string& className, pid_t pid,
                                    std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

// The window's size in pixels, or nothing if it has gone.
std::optional<std::pair<int, int>> windowSize(Display* display, Window window);
// WM_NAME, or nothing if unset.
std::optional<std::string> windowTitle(Display* display, Window window);
// The window's pixels as the X server holds them, or nothing if they cannot be read.
std::optional<Image> capture(Display* display, Window window);
// The pixels of `box` (window coordinates, inside the window), or nothing if they cannot be read.
std::optional<Image> capture(Display* display, Window window, const PixelBox& box);
// Captures until `done` holds for a capture (given back) or `timeout` passes (nothing).
std::optional<Image> waitForImage(Display* display, Window window,
                                  const std::function<bool(const Image&)>& done,
                                  std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
// The same with the pixels of `box` only: a window larger than the screen can be read only
// where the screen shows it.
std::optional<Image> waitForImage(Display* display, Window window, const PixelBox& box,
                                  const std::function<bool(const Image&)>& done,
                                  std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

// xdotool command lines (the program's path first) for `count` releases of the left button,
// as fast as the server takes them: all at (x, y) in `window`, or spread over a grid across
// the window's first 1024 x 768 pixels.
std::vector<std::string> xdotoolClicksAt(Window window, int x, int y, int count);
std::vector<std::string> xdotoolClicksSpread(Window window, int count);

// Gives the window the keyboard focus, so that xdotool's key events reach it.
void focus(Display* display, Window window);
// Asks the window to change its size, as a window manager would on a user's drag.
void resize(Display* display, Window window, int width, int height);
// Sends the window system's close request: a WM_PROTOCOLS ClientMessage with WM_DELETE_WINDOW.
void sendDeleteWindow(Display* display, Window window);

}  // namespace testsupport
