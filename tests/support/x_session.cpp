// Xvfb, Xlib and xdotool for the real-window tests.
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>
#include <utility>

namespace testsupport {
namespace {

// A window that goes away while a test looks at it makes requests fail; that must show as a
// failed lookup, not end the test process (Xlib's default handler exits).
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Reads the display number that Xvfb writes to its -displayfd once it accepts connections.
std::optional<std::string> readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  // The number may arrive in pieces; the newline marks its end.
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (text.find('\n') == std::string::npos) {
    // Worked out anew each round, so partial reads do not extend the total wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // This must return before poll, which would take a negative timeout as "wait for ever".
    if (left.count() <= 0) return std::nullopt;
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // 0 means that the write end has closed: the server went away before it finished the line.
    if (n <= 0) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // "99\n" becomes "99".
  text.resize(text.find('\n'));
  return text;
}

std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name) {
  const Atom property = XInternAtom(display, name, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Asks for one 32-bit item from offset 0, and for type CARDINAL; a property of another type
  // comes back with no items.
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL,
                                        &type, &format, &count, &remaining, &data);
  std::optional<unsigned long> value;
  if (status == Success && data != nullptr && format == 32 && count == 1) {
    // Xlib delivers format 32 items as longs, whatever the size of long.
    value = *reinterpret_cast<unsigned long*>(data);
  }
  // Xlib may allocate a buffer even when there are no items, so it is freed whether or not a value
  // was found.
  if (data != nullptr) XFree(data);
  return value;
}

// Compares the class part of WM_CLASS, not the instance name that comes with it. Xlib allocates
// both strings, so both are freed.
bool hasClass(Display* display, Window window, const std::string& className) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  const bool match = hint.res_class != nullptr && className == hint.res_class;
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return match;
}

// Scales one colour channel to 0..255. With mask 0xf800 the shift is 11 and the maximum 31, so a
// channel value of 31 gives 255 and 16 gives 131.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  // An empty mask would make the shift as wide as the type and the maximum 0, a division by zero.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

Xvfb::Xvfb(XvfbScreen screen) {
  int ready[2];
  // Close-on-exec keeps the pipe's original descriptors out of the server; it gets the copy that
  // Process places at fd 3, the number named after -displayfd.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error_ = "no pipe for -displayfd";
    return;
  }
  // The screen argument is width, height and depth: 1024 by 768 gives "1024x768x24". An empty
  // display name removes DISPLAY from the server's environment.
  server_ = std::make_unique<Process>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                               "-noreset", "-dpi", std::to_string(screen.dpi), "-screen", "0",
                               std::to_string(screen.width) + "x" +
                                   std::to_string(screen.height) + "x24"},
      environmentWithDisplay(""), SpawnOptions{.passFd = ready[1]});
  // Closed before the reading starts; otherwise a server that dies early would not show as end of
  // file and the whole timeout would pass.
  close(ready[1]);
  const auto number = server_->started() ? readDisplayNumber(ready[0], DEFAULT_TIMEOUT)
                                         : std::nullopt;
  close(ready[0]);
  if (!number) {
    // waitForExit with no timeout tells a server that ended from one that is merely too slow.
    error_ = "Xvfb did not come up: " + server_->waitForExit(0ms) + "; " +
             server_->standardError();
    return;
  }
  // Display number 99 becomes the name ":99".
  name_ = ":" + *number;
}

Xvfb::~Xvfb() {
  // server_ is null when the pipe could not be made.
  if (server_ && server_->started()) {
    // SIGTERM lets Xvfb remove its lock file and socket. If it outlasts the wait, the destructor
    // of Process kills it.
    server_->signal(SIGTERM);
    server_->waitForExit(DEFAULT_TIMEOUT);
  }
}

XServer::XServer(XvfbScreen screen) : server_(screen) {
  // The handler holds for the whole test process, not just this connection.
  XSetErrorHandler(ignoreXError);
  if (!server_.ready()) {
    error_ = server_.error();
    return;
  }
  display_ = XOpenDisplay(name().c_str());
  if (display_ == nullptr) {
    error_ = "cannot connect to Xvfb on " + name();
    return;
  }
  // What xrdb -merge would load; Xlib hands it to every later client as it connects. The
  // server keeps it as long as it runs (it never resets).
  if (screen.dpi != 96) {
    // One line of a resource file, for example "Xft.dpi:\t192\n".
    const std::string resources = "Xft.dpi:\t" + std::to_string(screen.dpi) + "\n";
    XChangeProperty(display_, DefaultRootWindow(display_),
                    XInternAtom(display_, "RESOURCE_MANAGER", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    // Xlib buffers requests; the sync makes sure the property is set before a program started next
    // can look for it.
    XSync(display_, False);
  }
}

XServer::~XServer() {
  // Runs before server_ is destroyed, so the connection closes while the server still lives.
  if (display_ != nullptr) XCloseDisplay(display_);
}

// The arguments exclude the program's own path, which is put first here. The result is in the
// words of Process::waitForExit, so success reads "exit status 0".
std::string XServer::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runToEnd(argv, environment());
}

namespace {

// Grows an inclusive box around the matching pixels; no match gives no box. The scan goes row by
// row: matches at (7, 2) and then (3, 5) give first {7, 2, 7, 2}, then {3, 2, 7, 5}.
template <typename Wanted>
std::optional<PixelBox> boundsWhere(const Image& image, const Wanted& wanted) {
  std::optional<PixelBox> box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!wanted(image.at(x, y))) continue;
      if (!box) {
        box = PixelBox{x, y, x, y};
      } else {
        box->left = std::min(box->left, x);
        box->right = std::max(box->right, x);
        box->top = std::min(box->top, y);
        box->bottom = std::max(box->bottom, y);
      }
    }
  }
  return box;
}

}  // namespace

std::optional<PixelBox> boundsOf(const Image& image, Rgb colour) {
  return boundsWhere(image, [colour](Rgb pixel) { return pixel == colour; });
}

std::optional<PixelBox> boundsOf(const Image& image, const std::function<bool(Rgb)>& wanted) {
  return boundsWhere(image, wanted);
}

// Counts the pixels outside the box that differ from `colour`, so 0 means that the surroundings
// have that one colour.
int countOutside(const Image& image, const PixelBox& box, Rgb colour) {
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!box.contains(x, y) && image.at(x, y) != colour) ++count;
    }
  }
  return count;
}

int countInsideOtherThan(const Image& image, const PixelBox& box, Rgb a, Rgb b) {
  int count = 0;
  // The box may reach past the image, as a text line cut off by a narrow window does: with a right
  // edge of 763 and a width of 600, x stops at 599. A box wholly outside counts 0.
  for (int y = std::max(box.top, 0); y <= std::min(box.bottom, image.height - 1); ++y) {
    for (int x = std::max(box.left, 0); x <= std::min(box.right, image.width - 1); ++x) {
      const Rgb pixel = image.at(x, y);
      if (pixel != a && pixel != b) ++count;
    }
  }
  return count;
}

// Flood-fills areas of one exact colour, joined by their sides and not by corners. Two touching
// shapes of different colours give two blobs; two of the same colour merge into one. Blobs come in
// the order of their first pixel, row by row.
std::vector<Blob> blobsOf(const Image& image, const std::function<bool(Rgb)>& wanted) {
  // Plain pointers and bytes: a capture has nearly a million pixels and debug builds do not
  // inline the containers' accessors.
  const int width = image.width;
  const int height = image.height;
  const Rgb* pixels = image.pixels.data();
  // One byte per pixel, set when the pixel is queued rather than when it is taken, so that none is
  // queued or counted twice.
  std::vector<std::uint8_t> seenStore(image.pixels.size(), 0);
  std::uint8_t* seen = seenStore.data();
  std::vector<int> pending;
  std::vector<Blob> blobs;
  for (int start = 0; start < width * height; ++start) {
    const Rgb first = pixels[start];
    // Black is ruled out before `wanted` is called, which spares a call for each background pixel;
    // black therefore forms no blob even if `wanted` would accept it.
    if (seen[start] != 0 || (first.r | first.g | first.b) == 0 || !wanted(first)) continue;
    const Rgb colour = pixels[start];
    // The count starts at 0 because the first pixel is counted when it is taken from `pending`.
    Blob blob{colour, 0, {start % width, start / width, start % width, start / width}};
    seen[start] = 1;
    pending.assign(1, start);
    // An explicit stack instead of recursion, whose depth could grow with the number of pixels in
    // the blob.
    while (!pending.empty()) {
      const int at = pending.back();
      pending.pop_back();
      const int x = at % width;
      const int y = at / width;
      ++blob.pixels;
      blob.box = {std::min(blob.box.left, x), std::min(blob.box.top, y),
                  std::max(blob.box.right, x), std::max(blob.box.bottom, y)};
      const auto visit = [&](int next) {
        if (seen[next] != 0 || !(pixels[next] == colour)) return;
        seen[next] = 1;
        pending.push_back(next);
      };
      // The edge checks keep the index within its row: at width 10, pixel 20 is the start of row
      // 2, and 19 would be the end of row 1.
      if (x > 0) visit(at - 1);
      if (x + 1 < width) visit(at + 1);
      if (y > 0) visit(at - width);
      if (y + 1 < height) visit(at + width);
    }
    blobs.push_back(blob);
  }
  return blobs;
}

// Gives the root's direct children in stacking order, bottom first. A window manager that
// reparents would put its frames there instead of the programs' windows.
std::vector<Window> topLevelWindows(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return {};
  }
  // With no children the pointer may be null and the count 0, which makes an empty range.
  std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  return windows;
}

// The property is set by the client itself, so a window without it has no known pid.
std::optional<pid_t> windowPid(Display* display, Window window) {
  const auto pid = cardinalProperty(display, window, "_NET_WM_PID");
  if (!pid) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

std::optional<Window> findWindow(Display* display, const std::string& className, pid_t pid) {
  for (const Window window : topLevelWindows(display)) {
    XWindowAttributes attributes{};
    // The window may have gone since the list was taken; the error handler turns that into a 0
    // here.
    if (XGetWindowAttributes(display, window, &attributes) == 0) continue;
    // Viewable means that the window and its ancestors are mapped, which setting the focus also
    // requires.
    if (attributes.map_state != IsViewable) continue;
    if (!hasClass(display, window, className)) continue;
    // An absent pid compares unequal to `pid`, so such a window is passed over.
    if (windowPid(display, window) == pid) return window;
  }
  return std::nullopt;
}

std::optional<Window> waitForWindow(Display* display, const std::string& className, pid_t pid,
                                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Looks before checking the deadline, so even a timeout of 0 makes one attempt.
    if (auto window = findWindow(display, className, pid)) return window;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

std::optional<std::pair<int, int>> windowSize(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  return std::pair{attributes.width, attributes.height};
}

std::optional<std::string> windowTitle(Display* display, Window window) {
  char* name = nullptr;
  // XFetchName reads WM_NAME; a window without it gives no title.
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return std::nullopt;
  std::string title = name;
  XFree(name);
  return title;
}

std::optional<Image> capture(Display* display, Window window) {
  const auto size = windowSize(display, window);
  if (!size) return std::nullopt;
  // Box edges are inclusive, hence the - 1. If the window shrinks after its size was read, the
  // capture below fails and gives nothing.
  return capture(display, window, PixelBox{0, 0, size->first - 1, size->second - 1});
}

std::optional<Image> capture(Display* display, Window window, const PixelBox& box) {
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  // The server refuses a rectangle that reaches outside the window or, for a window, off the
  // screen; with the error ignored, that arrives as null.
  XImage* ximage = XGetImage(display, window, box.left, box.top, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (ximage == nullptr) return std::nullopt;
  Image image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(width * height));
  Rgb* out = image.pixels.data();
  // Reading 32-bit pixels in the machine's own byte order straight from the data is many times
  // faster than XGetPixel, which matters to tests that capture in a loop.
  const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  // The direct path needs this exact layout; other layouts go through XGetPixel and the channel
  // masks.
  const bool direct = ximage->bits_per_pixel == 32 && ximage->byte_order == nativeOrder &&
                      ximage->red_mask == 0xff0000 && ximage->green_mask == 0xff00 &&
                      ximage->blue_mask == 0xff;
  for (int y = 0; y < height; ++y) {
    // Rows are found by bytes_per_line, which may include padding after the last pixel.
    const char* row = ximage->data + static_cast<std::ptrdiff_t>(y) * ximage->bytes_per_line;
    for (int x = 0; x < width; ++x) {
      if (direct) {
        std::uint32_t pixel;
        // memcpy avoids reading the char data through a pointer of another type. A pixel of
        // 0x00ff8000 then splits into red 255, green 128, blue 0.
        std::memcpy(&pixel, row + 4 * x, sizeof pixel);
        *out++ = {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                  static_cast<std::uint8_t>(pixel)};
        continue;
      }
      const unsigned long pixel = XGetPixel(ximage, x, y);
      *out++ = {channel(pixel, ximage->red_mask), channel(pixel, ximage->green_mask),
                channel(pixel, ximage->blue_mask)};
    }
  }
  // Frees the pixel data along with the structure, so it must come after the loop.
  XDestroyImage(ximage);
  return image;
}

namespace {

// Takes pictures until `done` holds for one (given back) or `timeout` passes (nothing).
std::optional<Image> waitForPicture(const std::function<std::optional<Image>()>& take,
                                    const std::function<bool(const Image&)>& done,
                                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // A failed capture counts as "not yet" and is tried again until the deadline.
    if (auto image = take(); image && done(*image)) return image;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace

std::optional<Image> waitForImage(Display* display, Window window,
                                  const std::function<bool(const Image&)>& done,
                                  std::chrono::milliseconds timeout) {
  return waitForPicture([&] { return capture(display, window); }, done, timeout);
}

// Captures just `box`, in the window's coordinates, so each round moves less data than a whole
// window would.
std::optional<Image> waitForImage(Display* display, Window window, const PixelBox& box,
                                  const std::function<bool(const Image&)>& done,
                                  std::chrono::milliseconds timeout) {
  return waitForPicture([&] { return capture(display, window, box); }, done, timeout);
}

// A full command line, the program's path included, as runToEnd and Process take it;
// XServer::xdotool adds the path itself. The pointer moves once, then button 1 is clicked `count`
// times with a delay of 1 ms.
std::vector<std::string> xdotoolClicksAt(Window window, int x, int y, int count) {
  return {"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
          std::to_string(x), std::to_string(y), "click", "--repeat", std::to_string(count),
          "--delay", "1", "1"};
}

// Builds one command line that moves and clicks `count` times, with x in 40..983 and y in 40..639.
// Click 7, for example, lands at (55, 63): 7 * 137 = 959 leaves 15 over 944, and 7 * 89 = 623
// leaves 23 over 600.
std::vector<std::string> xdotoolClicksSpread(Window window, int count) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  const std::string id = std::to_string(window);
  for (int i = 0; i < count; ++i) {
    // Steps prime to the grid's size visit every cell before coming back.
    argv.insert(argv.end(), {"mousemove", "--window", id, std::to_string(40 + (i * 137) % 944),
                             std::to_string(40 + (i * 89) % 600), "mousedown", "1", "mouseup",
                             "1"});
  }
  return argv;
}

void focus(Display* display, Window window) {
  // The server refuses this for a window that is not viewable, and ignoreXError would hide the
  // refusal, so wait for the window first.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

void resize(Display* display, Window window, int width, int height) {
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The server has taken the request by now, but the program learns of its new size through an
  // event that it handles in its own time.
  XSync(display, False);
}

// Sends what a window manager sends when the user closes a window: a request that the program may
// act on, unlike destroying the window from outside.
void sendDeleteWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes the receiver read the data as the longs in data.l.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it has selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

}  // namespace testsupport
