// What other clients of the X server do to a program's window, done by the test: another
// window laid over part of it, the window unmapped and mapped again, and a window manager's
// iconify and restore.
#pragma once

#include <X11/Xlib.h>

#include "x_session.h"

namespace testsupport {

// A plain override-redirect window of one colour over `box` of `under` (in its coordinates),
// above every other window, from construction until destruction. Without a compositor the
// pixels it covers are lost to the windows under it, which the server asks to redraw (Expose)
// once it goes.
class CoverWindow {
 public:
  CoverWindow(Display* display, Window under, const PixelBox& box, Rgb colour);
  ~CoverWindow();
  CoverWindow(const CoverWindow&) = delete;
  CoverWindow& operator=(const CoverWindow&) = delete;

  // Whether the screen shows the cover's colour all over its place. (The covered window's own
  // pixels there are undefined as long as it is covered.)
  bool shown() const;

 private:
  Display* display_;
  Window window_ = 0;
  // On the screen.
  PixelBox box_;
  Rgb colour_;
};

// The window taken off the screen and put back, as a client may do to any window.
void unmap(Display* display, Window window);
void map(Display* display, Window window);

// A window manager's iconify (ICCCM: WM_STATE set to IconicState, the window unmapped) and its
// restore (WM_STATE NormalState, the window mapped again), for a server without one.
void iconify(Display* display, Window window);
void restore(Display* display, Window window);

}  // namespace testsupport
