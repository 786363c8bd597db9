// Covering windows and a window manager's state changes, through Xlib.
#include "window_system_acts.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace testsupport {

// Plays the part of other X clients: lays a coloured window over a piece of another one, and
// unmaps, maps, iconifies or restores windows. The cover translates its box to screen coordinates
// once, so it does not follow a window that moves later. Each act ends in XSync, so the server has
// handled it on return, though the program may not yet have reacted.
CoverWindow::CoverWindow(Display* display, Window under, const PixelBox& box, Rgb colour)
    : display_(display), box_(box), colour_(colour) {
  const Window root = DefaultRootWindow(display);
  int left = 0;
  int top = 0;
  Window child = 0;
  XTranslateCoordinates(display, under, root, box.left, box.top, &left, &top, &child);
  // Edges are inclusive: for a window at (100, 50), the box {10, 20, 29, 39} becomes {110, 70,
  // 129, 89}, 20 pixels wide and high.
  box_ = {left, top, left + box.right - box.left, top + box.bottom - box.top};
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // The 24-bit TrueColor visual of the tests' servers: red, green, blue from the top byte down.
  attributes.background_pixel = static_cast<unsigned long>(colour.r) << 16 |
                                static_cast<unsigned long>(colour.g) << 8 | colour.b;
  window_ =
      XCreateWindow(display, root, left, top, static_cast<unsigned>(box.right - box.left + 1),
                    static_cast<unsigned>(box.bottom - box.top + 1), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window_);
  XSync(display, False);
}

CoverWindow::~CoverWindow() {
  XDestroyWindow(display_, window_);
  XSync(display_, False);
}

bool CoverWindow::shown() const {
  // Captured from the root window, whose image includes the windows visible on it.
  const auto screen = capture(display_, DefaultRootWindow(display_), box_);
  return screen && std::ranges::all_of(screen->pixels, [&](Rgb pixel) { return pixel == colour_; });
}

void unmap(Display* display, Window window) {
  XUnmapWindow(display, window);
  XSync(display, False);
}

void map(Display* display, Window window) {
  XMapWindow(display, window);
  XSync(display, False);
}

namespace {

void setWmState(Display* display, Window window, long state) {
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  // The state, then the icon window: none.
  const long data[2] = {state, 0};
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data), 2);
}

}  // namespace

void iconify(Display* display, Window window) {
  // The state goes first, so a client that learns of the unmapping can already read IconicState.
  setWmState(display, window, IconicState);
  XUnmapWindow(display, window);
  XSync(display, False);
}

void restore(Display* display, Window window) {
  setWmState(display, window, NormalState);
  XMapWindow(display, window);
  XSync(display, False);
}

}  // namespace testsupport
