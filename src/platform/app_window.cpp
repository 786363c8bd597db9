// The window, its OpenGL context and the run loop, over GLFW, the same on a desktop and in a
// browser page; what differs between the two is their host's (window_host.h).
#include "ballpit/platform/app_window.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ballpit/platform/log.h"
#include "ballpit/platform/random.h"
#include "frame_pipeline.h"
#include "gl_common.h"
#include "glfw.h"
#include "key_mapping.h"
#include "leak_check.h"
#include "window_host.h"

namespace platform {

struct AppWindow::State {
  GLFWwindow* window = nullptr;
  std::unique_ptr<RenderBackend> backend;
  /// The frames, input and view of the application the window runs; made as the window opens.
  std::unique_ptr<FramePipeline> pipeline;
  /// Handed over by runApp; it lives until the shutdown.
  std::unique_ptr<BaseApp> app;
  // The window in the library's window units, which are device pixels on X11 and logical ones
  // on some other systems (the framebuffer's size in device pixels is the pipeline's).
  int windowWidth = 0;
  int windowHeight = 0;
  ViewportLimit viewportLimit{0, 0};
  bool warnedTooLarge = false;
  bool shutDown = false;

  ~State() { close(); }

  // Renderer first (it needs the context), then the window, then the library.
  void close() {
    if (window == nullptr) return;
    pipeline.reset();
    backend.reset();
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
  }
};

namespace {

// What the windowing library makes process-wide, and so all this file keeps for the process:
// the library's initialisation and its one window, the one opened last, which runApp runs on
// and the library's callbacks (which carry no state of ours) reach. Everything else of a
// running application is its frame pipeline's. One thread: no locks.
AppWindow::State* g_window = nullptr;

void onLibraryError(int code, const char* description) {
  log(LogLevel::Error, "GLFW : - " + std::string(description != nullptr ? description : "") +
                           " (" + std::to_string(code) + ") -");
}

// Exactly once, on the way out: the application hears of it, then goes, then the renderer,
// the window and the library.
void shutDown() {
  AppWindow::State* window = g_window;
  if (window == nullptr || window->shutDown) return;
  window->shutDown = true;
  if (window->app) {
    window->app->exit();
    window->pipeline->detach();
    window->app.reset();
  }
  keepLoadedLibrariesUntilExit();
  window->close();
}

// The window's pipeline, while the window is open.
FramePipeline* windowPipeline() { return g_window != nullptr ? g_window->pipeline.get() : nullptr; }

// The running application's input rules; null before runApp and after the shutdown.
InputDispatch* windowInput() {
  FramePipeline* pipeline = windowPipeline();
  return pipeline != nullptr ? pipeline->input() : nullptr;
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
  InputDispatch* input = windowInput();
  if (input == nullptr) return;
  input->key(scancode, keyAction(action), keyCodeFor(key, mods, libraryKeyName(key, scancode)));
}

// A coordinate in the library's window units to device pixels, along an axis that is
// `windowUnits` long and `devicePixels` in the framebuffer.
double toDevice(double coordinate, int devicePixels, int windowUnits) {
  return windowUnits > 0 ? coordinate * devicePixels / windowUnits : coordinate;
}
// The framebuffer the window's pipeline draws into.
const Framebuffer& framebuffer(const AppWindow::State& window) {
  return window.pipeline->drawing().framebuffer();
}
double deviceX(double x) {
  return toDevice(x, framebuffer(*g_window).deviceWidth, g_window->windowWidth);
}
double deviceY(double y) {
  return toDevice(y, framebuffer(*g_window).deviceHeight, g_window->windowHeight);
}

void onCursorPos(GLFWwindow*, double x, double y) {
  if (InputDispatch* input = windowInput()) input->cursorMoved(deviceX(x), deviceY(y));
}

void onMouseButton(GLFWwindow*, int libraryButton, int action, int) {
  if (InputDispatch* input = windowInput()) {
    input->mouseButton(buttonNumber(libraryButton), action == GLFW_PRESS);
  }
}

void onScroll(GLFWwindow*, double scrollX, double scrollY) {
  if (InputDispatch* input = windowInput()) {
    input->scrolled(libraryScrollNotches(scrollX), libraryScrollNotches(scrollY));
  }
}

void onWindowSize(GLFWwindow*, int width, int height) {
  if (g_window == nullptr) return;
  g_window->windowWidth = width;
  g_window->windowHeight = height;
}

// OpenGL shrinks a larger viewport to its limit without a word, which leaves the picture
// scaled and out of place.
// The framebuffer is `width` x `height` device pixels.
void warnOnceIfTooLargeToDraw(AppWindow::State& window, int width, int height) {
  const ViewportLimit limit = window.viewportLimit;
  if (window.warnedTooLarge || (width <= limit.width && height <= limit.height)) return;
  window.warnedTooLarge = true;
  log(LogLevel::Warning, "runApp : - the window (" + std::to_string(width) + " x " +
                             std::to_string(height) +
                             " pixels) is larger than OpenGL can draw into (" +
                             std::to_string(limit.width) + " x " + std::to_string(limit.height) +
                             "), so it is not drawn as it should be -");
}

// The window system's copy of the picture is gone: the next frame is drawn and swapped,
// whatever it holds.
void pictureLost() {
  if (FramePipeline* pipeline = windowPipeline()) pipeline->pictureLost();
}

// Expose: without a compositor, pixels that were covered are lost.
void onRefresh(GLFWwindow*) { pictureLost(); }

void onIconify(GLFWwindow*, int) { pictureLost(); }

void onFramebufferSize(GLFWwindow*, int width, int height) {
  FramePipeline* pipeline = windowPipeline();
  if (pipeline == nullptr) return;
  warnOnceIfTooLargeToDraw(*g_window, width, height);
  pipeline->resized(width, height);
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
  if (FramePipeline* pipeline = windowPipeline()) {
    pipeline->contentScaleChanged(windowContentScale(window));
  }
}

void onClose(GLFWwindow*) {
  if (InputDispatch* input = windowInput()) input->closeRequested();
}

void onDrop(GLFWwindow*, int count, const char** paths) {
  if (InputDispatch* input = windowInput()) {
    input->filesDropped(std::vector<std::string>(paths, paths + count));
  }
}

void installCallbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, onKey);
  glfwSetCursorPosCallback(window, onCursorPos);
  glfwSetMouseButtonCallback(window, onMouseButton);
  glfwSetScrollCallback(window, onScroll);
  glfwSetWindowSizeCallback(window, onWindowSize);
  glfwSetFramebufferSizeCallback(window, onFramebufferSize);
  glfwSetWindowContentScaleCallback(window, onContentScale);
  glfwSetWindowCloseCallback(window, onClose);
  glfwSetWindowRefreshCallback(window, onRefresh);
  glfwSetWindowIconifyCallback(window, onIconify);
  glfwSetDropCallback(window, onDrop);
}

[[noreturn]] void failToOpen(const std::string& why) {
  log(LogLevel::FatalError, "setupOpenGL : - " + why + " -");
  std::exit(1);
}

}  // namespace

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

  RendererWindow opened = openRendererWindow(width, height, onLibraryError);
  if (opened.window == nullptr) {
    // The attempts loaded the driver, which ending the library would unload.
    keepLoadedLibrariesUntilExit();
    glfwTerminate();
    failToOpen(opened.failure);
  }
  GLFWwindow* window = opened.window;
  state.window = window;
  state.backend = std::move(opened.backend);
  state.viewportLimit = maxViewport();

  Framebuffer framebuffer;
  glfwGetFramebufferSize(window, &framebuffer.deviceWidth, &framebuffer.deviceHeight);
  glfwGetWindowSize(window, &state.windowWidth, &state.windowHeight);
  framebuffer.contentScale = windowContentScale(window);
  state.pipeline = std::make_unique<FramePipeline>(*state.backend, framebuffer);
  setCurrentPipeline(state.pipeline.get());
  g_window = &state;
}

void runApp(std::unique_ptr<BaseApp> app) {
  if (g_window == nullptr || g_window->window == nullptr) {
    log(LogLevel::FatalError, "runApp : - no window is open -");
    std::exit(1);
  }
  AppWindow::State& window = *g_window;
  FramePipeline& pipeline = *window.pipeline;

  window.app = std::move(app);
  pipeline.attach(*window.app);
  std::atexit(shutDown);
  installCallbacks(window.window);
  double cursorX = 0;
  double cursorY = 0;
  glfwGetCursorPos(window.window, &cursorX, &cursorY);
  pipeline.input()->cursorPlaced(deviceX(cursorX), deviceY(cursorY));
  seedRandom();

  pipeline.start();
  warnOnceIfTooLargeToDraw(window, framebuffer(window).deviceWidth,
                           framebuffer(window).deviceHeight);
  runFrames(window.window, pipeline, shutDown);
}

void setSkipUnchangedFrames(bool enabled) {
  if (FramePipeline* pipeline = currentPipeline()) pipeline->drawing().gate().setEnabled(enabled);
}

void markFrameChanged() {
  if (FramePipeline* pipeline = currentPipeline()) pipeline->pictureLost();
}

void setWindowTitle(std::string_view title) {
  if (g_window == nullptr || g_window->window == nullptr) return;
  glfwSetWindowTitle(g_window->window, std::string(title).c_str());
}

double getFrameTime() {
  const FramePipeline* pipeline = currentPipeline();
  return pipeline != nullptr ? pipeline->frameTime() : 0;
}

// The frames' times are the library's, so without its window there is no rate to give.
double getFrameRate() {
  const FramePipeline* pipeline = currentPipeline();
  return pipeline != nullptr && g_window != nullptr && g_window->window != nullptr
             ? pipeline->frameRate(glfwGetTime())
             : 0;
}

void setQuitOnEscape(bool enabled) {
  if (FramePipeline* pipeline = currentPipeline()) pipeline->setQuitOnEscape(enabled);
}

void setVerticalSync(bool enabled) {
  if (g_window == nullptr || g_window->window == nullptr) return;
  glfwSwapInterval(enabled ? 1 : 0);
}

}  // namespace platform
