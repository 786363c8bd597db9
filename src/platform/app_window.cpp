// The window, its OpenGL context and the run loop, over GLFW. Only this file and window_icon.cpp
// include GLFW.
#include "ballpit/platform/app_window.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "ballpit/platform/random.h"
#include "frame_clock.h"
#include "frame_gate.h"
#include "frame_loop.h"
#include "frame_pacer.h"
#include "gl_backend.h"
#include "input_dispatch.h"
#include "key_mapping.h"
#include "leak_check.h"
#include "window_hints.h"
#include "window_icon.h"

namespace platform {

struct AppWindow::State {
  GLFWwindow* window = nullptr;
  std::unique_ptr<GlBackend> backend;
  /// Between the canvas and the renderer: holds back frames that change nothing.
  std::unique_ptr<FrameGate> gate;
  std::unique_ptr<Canvas> canvas;
  // The framebuffer in device pixels; the window in the library's window units, which are
  // device pixels on X11 and logical ones on some other systems.
  int framebufferWidth = 0;
  int framebufferHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  float contentScale = 1;
  ViewportLimit viewportLimit{0, 0};
  bool warnedTooLarge = false;

  ~State() { close(); }

  // Renderer first (it needs the context), then the window, then the library.
  void close() {
    if (window == nullptr) return;
    if (currentCanvas() == canvas.get()) setCurrentCanvas(nullptr);
    canvas.reset();
    gate.reset();
    backend.reset();
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
  }
};

namespace {

// The window opened last; runApp runs on it.
AppWindow::State* g_window = nullptr;

// What the run loop and the event callbacks share. One thread: no locks.
struct Run {
  std::unique_ptr<BaseApp> app;
  // Present while the application is; the callbacks hand every event to it.
  std::optional<InputDispatch> input;
  bool quitOnEscape = true;
  FrameClock clock;
  bool shutDown = false;
};
Run g_run;

void onLibraryError(int code, const char* description) {
  log(LogLevel::Error, "GLFW : - " + std::string(description != nullptr ? description : "") +
                           " (" + std::to_string(code) + ") -");
}

// Exactly once, on the way out: the application hears of it, then goes, then the renderer,
// the window and the library.
void shutDown() {
  if (g_run.shutDown) return;
  g_run.shutDown = true;
  if (g_run.app) {
    g_run.app->exit();
    g_run.input.reset();
    g_run.app.reset();
  }
  keepLoadedLibrariesUntilExit();
  if (g_window != nullptr) g_window->close();
}

// Ours: 0 left, 1 middle, 2 right; further buttons keep the library's number.
int buttonNumber(int libraryButton) {
  switch (libraryButton) {
    case GLFW_MOUSE_BUTTON_LEFT: return 0;
    case GLFW_MOUSE_BUTTON_MIDDLE: return 1;
    case GLFW_MOUSE_BUTTON_RIGHT: return 2;
    default: return libraryButton;
  }
}

KeyAction keyAction(int libraryAction) {
  switch (libraryAction) {
    case GLFW_PRESS: return KeyAction::Press;
    case GLFW_REPEAT: return KeyAction::Repeat;
    default: return KeyAction::Release;
  }
}

void onKey(GLFWwindow*, int key, int scancode, int action, int mods) {
  if (!g_run.input) return;
  // The library reports an error when asked to name a key it does not know.
  const char* name = key != GLFW_KEY_UNKNOWN ? glfwGetKeyName(key, scancode) : nullptr;
  g_run.input->key(scancode, keyAction(action), keyCodeFor(key, mods, name));
}

// A coordinate in the library's window units to device pixels, along an axis that is
// `windowUnits` long and `devicePixels` in the framebuffer.
double toDevice(double coordinate, int devicePixels, int windowUnits) {
  return windowUnits > 0 ? coordinate * devicePixels / windowUnits : coordinate;
}
double deviceX(double x) { return toDevice(x, g_window->framebufferWidth, g_window->windowWidth); }
double deviceY(double y) {
  return toDevice(y, g_window->framebufferHeight, g_window->windowHeight);
}

void onCursorPos(GLFWwindow*, double x, double y) {
  if (g_run.input) g_run.input->cursorMoved(deviceX(x), deviceY(y));
}

void onMouseButton(GLFWwindow*, int libraryButton, int action, int) {
  if (g_run.input) g_run.input->mouseButton(buttonNumber(libraryButton), action == GLFW_PRESS);
}

void onWindowSize(GLFWwindow*, int width, int height) {
  if (g_window == nullptr) return;
  g_window->windowWidth = width;
  g_window->windowHeight = height;
}

// OpenGL shrinks a larger viewport to its limit without a word, which leaves the picture
// scaled and out of place.
void warnOnceIfTooLargeToDraw(AppWindow::State& window) {
  const ViewportLimit limit = window.viewportLimit;
  if (window.warnedTooLarge ||
      (window.framebufferWidth <= limit.width && window.framebufferHeight <= limit.height)) {
    return;
  }
  window.warnedTooLarge = true;
  log(LogLevel::Warning, "runApp : - the window (" + std::to_string(window.framebufferWidth) +
                             " x " + std::to_string(window.framebufferHeight) +
                             " pixels) is larger than OpenGL can draw into (" +
                             std::to_string(limit.width) + " x " + std::to_string(limit.height) +
                             "), so it is not drawn as it should be -");
}

// The window system's copy of the picture is gone or no longer fits: the next frame is drawn
// and swapped, whatever it holds.
void invalidatePicture() {
  if (g_window != nullptr && g_window->gate) g_window->gate->invalidate();
}

// Expose: without a compositor, pixels that were covered are lost.
void onRefresh(GLFWwindow*) { invalidatePicture(); }

void onIconify(GLFWwindow*, int) { invalidatePicture(); }

void onFramebufferSize(GLFWwindow*, int width, int height) {
  if (g_window == nullptr) return;
  invalidatePicture();
  g_window->framebufferWidth = width;
  g_window->framebufferHeight = height;
  warnOnceIfTooLargeToDraw(*g_window);
  if (g_run.input) g_run.input->resized(width, height);
}

// Device pixels per logical pixel; the library reports 1 where it knows no better.
float windowContentScale(GLFWwindow* window) {
  float x = 1;
  float y = 1;
  glfwGetWindowContentScale(window, &x, &y);
  return x > 0 ? x : 1;
}

// The window moved to a display of another density. The library resizes it, where the
// system lets it, to keep its logical size, and reports that as a resize of its own.
void onContentScale(GLFWwindow* window, float, float) {
  if (g_window == nullptr) return;
  invalidatePicture();
  g_window->contentScale = windowContentScale(window);
  if (g_run.input) {
    g_run.input->contentScaleChanged(g_window->contentScale, g_window->framebufferWidth,
                                     g_window->framebufferHeight);
  }
}

void onClose(GLFWwindow*) {
  if (g_run.input) g_run.input->closeRequested();
}

void onDrop(GLFWwindow*, int count, const char** paths) {
  if (!g_run.input) return;
  g_run.input->filesDropped(std::vector<std::string>(paths, paths + count));
}

void installCallbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, onKey);
  glfwSetCursorPosCallback(window, onCursorPos);
  glfwSetMouseButtonCallback(window, onMouseButton);
  glfwSetWindowSizeCallback(window, onWindowSize);
  glfwSetFramebufferSizeCallback(window, onFramebufferSize);
  glfwSetWindowContentScaleCallback(window, onContentScale);
  glfwSetWindowCloseCallback(window, onClose);
  glfwSetWindowRefreshCallback(window, onRefresh);
  glfwSetWindowIconifyCallback(window, onIconify);
  glfwSetDropCallback(window, onDrop);
}

// The primary monitor's refresh rate in Hz; 0 when unknown, as on a virtual X server.
double refreshRate() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  return mode != nullptr ? mode->refreshRate : 0;
}

// Handles input as it comes until `time` on the library's clock, or until the loop is to end.
void handleEventsUntil(double time) {
  while (!g_run.input->quitting()) {
    const double left = time - glfwGetTime();
    if (left <= 0) return;
    glfwWaitEventsTimeout(left);
  }
}

// A context that cannot draw what the renderer sends shows up as errors in the first frame:
// then the program ends rather than show a black window. Debug builds check every frame.
void checkGlErrors(bool firstFrame) {
#ifdef NDEBUG
  if (!firstFrame) return;
#endif
  const std::string errors = takeGlErrors();
  if (errors.empty()) return;
  if (firstFrame) {
    log(LogLevel::FatalError, "runApp : - OpenGL could not draw the first frame: " + errors + " -");
    shutDown();
    std::exit(1);
  }
  log(LogLevel::Error, "runApp : - OpenGL reported " + errors + " -");
}

// The window as the frame loop sees it: frames fill the framebuffer, the swap shows them, and
// the library's events reach the dispatch through the callbacks.
class WindowHost final : public FrameHost {
 public:
  WindowHost(AppWindow::State& window, FramePacer pacer) : window_(window), pacer_(pacer) {}

  void frameStarting() override { g_run.clock.frameStarted(glfwGetTime()); }

  FrameSetup frameSetup() override {
    // The projection spans the framebuffer exactly, in logical pixels.
    return {window_.framebufferWidth,
            window_.framebufferHeight,
            static_cast<float>(window_.framebufferWidth) / window_.contentScale,
            static_cast<float>(window_.framebufferHeight) / window_.contentScale,
            getBackground(),
            window_.contentScale};
  }

  void present() override {
    glfwSwapBuffers(window_.window);
    checkGlErrors(firstFrame_);
    firstFrame_ = false;
  }

  void pollEvents() override { glfwPollEvents(); }

  // Each frame is one fixed step, so frames must come at the display's rate even where the
  // swap does not wait for it.
  void waitForNextFrame() override { handleEventsUntil(pacer_.nextFrameAt(glfwGetTime())); }

 private:
  AppWindow::State& window_;
  FramePacer pacer_;
  bool firstFrame_ = true;
};

[[noreturn]] void failToOpen(const std::string& why) {
  log(LogLevel::FatalError, "setupOpenGL : - " + why + " -");
  std::exit(1);
}

}  // namespace

AppWindow::AppWindow() : state_(std::make_unique<State>()) {}

AppWindow::~AppWindow() {
  if (g_window == state_.get()) g_window = nullptr;
}

void setupOpenGL(AppWindow& appWindow, int width, int height, int mode) {
  AppWindow::State& state = *appWindow.state_;
  state.close();
  glfwSetErrorCallback(onLibraryError);
  if (mode != 0) log(LogLevel::Error, "setupOpenGL : - only mode 0 (a plain window) exists -");
  if (glfwInit() != GLFW_TRUE) failToOpen("cannot start the windowing library");

  applyWindowHints("ballpit");

  // Why a window cannot be opened (no such context, say) goes into the one fatal line.
  glfwSetErrorCallback(nullptr);
  GLFWwindow* window = glfwCreateWindow(width, height, "", nullptr, nullptr);
  const char* description = nullptr;
  const int error = glfwGetError(&description);
  const std::string why = description != nullptr ? description : "";
  glfwSetErrorCallback(onLibraryError);
  if (window == nullptr) {
    // The attempt loaded the driver, which ending the library would unload.
    keepLoadedLibrariesUntilExit();
    glfwTerminate();
    failToOpen("cannot open a window with an OpenGL " + std::to_string(GL_NEEDED_MAJOR) + "." +
               std::to_string(GL_NEEDED_MINOR) + " context" + (why.empty() ? "" : ": " + why));
  }
  if (error != GLFW_NO_ERROR) onLibraryError(error, why.c_str());
  glfwMakeContextCurrent(window);
  setWindowIcon(window);

  state.window = window;
  // Asked for or not, a driver may hand out a context without what the renderer draws with
  // (a core profile, say), and every frame would then be black.
  if (const std::string missing = missingGlFeatures(); !missing.empty()) {
    keepLoadedLibrariesUntilExit();
    state.close();
    failToOpen("the renderer needs " + missing);
  }
  state.viewportLimit = maxViewport();

  state.backend = std::make_unique<GlBackend>();
  state.gate = std::make_unique<FrameGate>(*state.backend);
  state.canvas = std::make_unique<Canvas>(*state.gate);
  setCurrentCanvas(state.canvas.get());
  glfwGetFramebufferSize(window, &state.framebufferWidth, &state.framebufferHeight);
  glfwGetWindowSize(window, &state.windowWidth, &state.windowHeight);
  state.contentScale = windowContentScale(window);
  setViewSize(logicalSize(state.framebufferWidth, state.contentScale),
              logicalSize(state.framebufferHeight, state.contentScale));
  g_window = &state;
}

void runApp(std::unique_ptr<BaseApp> app) {
  if (g_window == nullptr || g_window->window == nullptr) {
    log(LogLevel::FatalError, "runApp : - no window is open -");
    std::exit(1);
  }
  AppWindow::State& window = *g_window;

  g_run.app = std::move(app);
  g_run.input.emplace(*g_run.app, window.contentScale);
  g_run.input->setQuitOnEscape(g_run.quitOnEscape);
  std::atexit(shutDown);
  installCallbacks(window.window);
  double cursorX = 0;
  double cursorY = 0;
  glfwGetCursorPos(window.window, &cursorX, &cursorY);
  g_run.input->cursorPlaced(deviceX(cursorX), deviceY(cursorY));
  seedRandom();

  FrameLoop loop(*g_run.app, *g_run.input, *window.canvas, *window.gate);
  loop.start();
  WindowHost host(window, FramePacer(refreshRate()));
  warnOnceIfTooLargeToDraw(window);
  while (loop.runPass(host)) {
  }
  shutDown();
  std::exit(0);
}

void setSkipUnchangedFrames(bool enabled) {
  if (g_window != nullptr && g_window->gate) g_window->gate->setEnabled(enabled);
}

void markFrameChanged() { invalidatePicture(); }

void setWindowTitle(std::string_view title) {
  if (g_window == nullptr || g_window->window == nullptr) return;
  glfwSetWindowTitle(g_window->window, std::string(title).c_str());
}

double getFrameTime() { return g_run.clock.frameTime(); }

double getFrameRate() {
  return g_window != nullptr && g_window->window != nullptr ? g_run.clock.frameRate(glfwGetTime())
                                                            : 0;
}

void setQuitOnEscape(bool enabled) {
  g_run.quitOnEscape = enabled;
  if (g_run.input) g_run.input->setQuitOnEscape(enabled);
}

void setVerticalSync(bool enabled) {
  if (g_window == nullptr || g_window->window == nullptr) return;
  glfwSwapInterval(enabled ? 1 : 0);
}

}  // namespace platform
