// The window, its OpenGL context and the run loop, over GLFW. Only this file and window_icon.cpp
// include GLFW.
#include "platform/app_window.h"

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/canvas.h"
#include "platform/gl_backend.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/window_icon.h"

namespace platform {

// key_codes.h spells out the library's numbers so that the mapping can be tested without it.
static_assert(windowing::KEY_UNKNOWN == GLFW_KEY_UNKNOWN);
static_assert(windowing::KEY_SPACE == GLFW_KEY_SPACE);
static_assert(windowing::KEY_APOSTROPHE == GLFW_KEY_APOSTROPHE);
static_assert(windowing::KEY_0 == GLFW_KEY_0 && windowing::KEY_9 == GLFW_KEY_9);
static_assert(windowing::KEY_A == GLFW_KEY_A && windowing::KEY_Z == GLFW_KEY_Z);
static_assert(GLFW_KEY_SEMICOLON == ';' && GLFW_KEY_LEFT_BRACKET == '[' &&
              GLFW_KEY_BACKSLASH == '\\' && GLFW_KEY_RIGHT_BRACKET == ']');
static_assert(windowing::KEY_GRAVE_ACCENT == GLFW_KEY_GRAVE_ACCENT);
static_assert(windowing::KEY_WORLD_1 == GLFW_KEY_WORLD_1);
static_assert(windowing::KEY_WORLD_2 == GLFW_KEY_WORLD_2);
static_assert(windowing::KEY_ESCAPE == GLFW_KEY_ESCAPE);
static_assert(windowing::KEY_ENTER == GLFW_KEY_ENTER);
static_assert(windowing::KEY_TAB == GLFW_KEY_TAB);
static_assert(windowing::KEY_BACKSPACE == GLFW_KEY_BACKSPACE);
static_assert(windowing::KEY_INSERT == GLFW_KEY_INSERT);
static_assert(windowing::KEY_DELETE == GLFW_KEY_DELETE);
static_assert(windowing::KEY_RIGHT == GLFW_KEY_RIGHT);
static_assert(windowing::KEY_LEFT == GLFW_KEY_LEFT);
static_assert(windowing::KEY_DOWN == GLFW_KEY_DOWN);
static_assert(windowing::KEY_UP == GLFW_KEY_UP);
static_assert(windowing::KEY_PAGE_UP == GLFW_KEY_PAGE_UP);
static_assert(windowing::KEY_PAGE_DOWN == GLFW_KEY_PAGE_DOWN);
static_assert(windowing::KEY_HOME == GLFW_KEY_HOME);
static_assert(windowing::KEY_END == GLFW_KEY_END);
static_assert(windowing::KEY_CAPS_LOCK == GLFW_KEY_CAPS_LOCK);
static_assert(windowing::KEY_F1 == GLFW_KEY_F1 && windowing::KEY_F12 == GLFW_KEY_F12);
static_assert(windowing::KEY_F13 == GLFW_KEY_F13);
static_assert(windowing::KEY_KP_0 == GLFW_KEY_KP_0 && windowing::KEY_KP_9 == GLFW_KEY_KP_9);
static_assert(windowing::KEY_KP_DECIMAL == GLFW_KEY_KP_DECIMAL);
static_assert(windowing::KEY_KP_DIVIDE == GLFW_KEY_KP_DIVIDE);
static_assert(windowing::KEY_KP_MULTIPLY == GLFW_KEY_KP_MULTIPLY);
static_assert(windowing::KEY_KP_SUBTRACT == GLFW_KEY_KP_SUBTRACT);
static_assert(windowing::KEY_KP_ADD == GLFW_KEY_KP_ADD);
static_assert(windowing::KEY_KP_ENTER == GLFW_KEY_KP_ENTER);
static_assert(windowing::KEY_KP_EQUAL == GLFW_KEY_KP_EQUAL);
static_assert(windowing::KEY_LEFT_SHIFT == GLFW_KEY_LEFT_SHIFT);
static_assert(windowing::KEY_MENU == GLFW_KEY_MENU);
static_assert(windowing::MOD_SHIFT == GLFW_MOD_SHIFT);
static_assert(windowing::MOD_CONTROL == GLFW_MOD_CONTROL);
static_assert(windowing::MOD_ALT == GLFW_MOD_ALT);

namespace {

// Closing the window makes the OpenGL implementation unload its driver, and memory the driver
// still held would then look lost to a leak checker at exit. On the way out every library
// loaded by then stays mapped until the process ends.
void keepLoadedLibrariesUntilExit() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace

struct AppWindow::State {
  GLFWwindow* window = nullptr;
  std::unique_ptr<GlBackend> backend;
  std::unique_ptr<Canvas> canvas;
  int framebufferWidth = 0;
  int framebufferHeight = 0;

  ~State() { close(); }

  // Renderer first (it needs the context), then the window, then the library.
  void close() {
    if (window == nullptr) return;
    if (currentCanvas() == canvas.get()) setCurrentCanvas(nullptr);
    canvas.reset();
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
  // Closed until the first frame has been swapped: mouse events before it are dropped.
  bool mouseGateOpen = false;
  // Set by Escape or a close request: every later event is ignored and the loop ends after
  // the current poll, outside any library callback.
  bool quitting = false;
  bool shutDown = false;
  // Buttons (in our numbering) held down, as bits; `dragButton` is the latest one pressed.
  unsigned heldButtons = 0;
  int dragButton = 0;
  // The code each held key (by scancode) was last delivered with.
  std::unordered_map<int, int> heldKeys;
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

int windowPixel(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

bool acceptingEvents() { return g_run.app != nullptr && !g_run.quitting; }

void onKey(GLFWwindow*, int key, int scancode, int action, int mods) {
  if (!acceptingEvents()) return;
  std::optional<int> code;
  if (action == GLFW_RELEASE) {
    // A release carries its press's code, even when Shift went up first ('A' is released
    // as 'A', not as 'a').
    if (const auto held = g_run.heldKeys.find(scancode); held != g_run.heldKeys.end()) {
      code = held->second;
      g_run.heldKeys.erase(held);
    }
  }
  if (!code) {
    // The library reports an error when asked to name a key it does not know.
    const char* name = key != GLFW_KEY_UNKNOWN ? glfwGetKeyName(key, scancode) : nullptr;
    code = keyCodeFor(key, mods, name);
  }
  if (!code) return;
  if (action == GLFW_RELEASE) {
    g_run.app->keyReleased(*code);
    return;
  }
  g_run.heldKeys[scancode] = *code;
  g_run.app->keyPressed(*code);
  if (*code == KEY_ESC && action == GLFW_PRESS) {
    log(LogLevel::Verbose, "app is being terminated!");
    g_run.quitting = true;
  }
}

void onCursorPos(GLFWwindow*, double x, double y) {
  if (!acceptingEvents()) return;
  BaseApp& app = *g_run.app;
  app.mouseX = windowPixel(x);
  app.mouseY = windowPixel(y);
  if (!g_run.mouseGateOpen) return;
  if (g_run.heldButtons != 0) {
    app.mouseDragged(app.mouseX, app.mouseY, g_run.dragButton);
  } else {
    app.mouseMoved(app.mouseX, app.mouseY);
  }
}

void onMouseButton(GLFWwindow*, int libraryButton, int action, int) {
  if (!acceptingEvents()) return;
  const int button = buttonNumber(libraryButton);
  const unsigned bit = 1u << button;
  if (action == GLFW_PRESS) {
    g_run.heldButtons |= bit;
    g_run.dragButton = button;
  } else {
    g_run.heldButtons &= ~bit;
  }
  if (!g_run.mouseGateOpen) return;
  BaseApp& app = *g_run.app;
  if (action == GLFW_PRESS) {
    app.mousePressed(app.mouseX, app.mouseY, button);
  } else {
    app.mouseReleased(app.mouseX, app.mouseY, button);
    app.mouseReleased();
  }
}

void onWindowSize(GLFWwindow*, int width, int height) {
  if (!acceptingEvents()) return;
  setViewSize(width, height);
  g_run.app->windowResized(width, height);
}

void onFramebufferSize(GLFWwindow*, int width, int height) {
  if (g_window == nullptr) return;
  g_window->framebufferWidth = width;
  g_window->framebufferHeight = height;
}

void onClose(GLFWwindow*) {
  if (!acceptingEvents()) return;
  g_run.quitting = true;
}

void onDrop(GLFWwindow*, int count, const char** paths) {
  if (!acceptingEvents()) return;
  DragInfo info;
  for (int i = 0; i < count; ++i) info.files.emplace_back(paths[i]);
  info.position = {static_cast<float>(g_run.app->mouseX), static_cast<float>(g_run.app->mouseY)};
  g_run.app->dragEvent(std::move(info));
}

void installCallbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, onKey);
  glfwSetCursorPosCallback(window, onCursorPos);
  glfwSetMouseButtonCallback(window, onMouseButton);
  glfwSetWindowSizeCallback(window, onWindowSize);
  glfwSetFramebufferSizeCallback(window, onFramebufferSize);
  glfwSetWindowCloseCallback(window, onClose);
  glfwSetDropCallback(window, onDrop);
}

[[noreturn]] void failToOpen(const char* why) {
  log(LogLevel::FatalError, std::string("setupOpenGL : - ") + why + " -");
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

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "ballpit");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "ballpit");

  GLFWwindow* window = glfwCreateWindow(width, height, "", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    failToOpen("cannot open a window");
  }
  glfwMakeContextCurrent(window);
  setWindowIcon(window);

  state.window = window;
  state.backend = std::make_unique<GlBackend>();
  state.canvas = std::make_unique<Canvas>(*state.backend);
  setCurrentCanvas(state.canvas.get());
  glfwGetFramebufferSize(window, &state.framebufferWidth, &state.framebufferHeight);
  int windowWidth = 0;
  int windowHeight = 0;
  glfwGetWindowSize(window, &windowWidth, &windowHeight);
  setViewSize(windowWidth, windowHeight);
  g_window = &state;
}

void runApp(std::unique_ptr<BaseApp> app) {
  if (g_window == nullptr || g_window->window == nullptr) {
    log(LogLevel::FatalError, "runApp : - no window is open -");
    std::exit(1);
  }
  AppWindow::State& window = *g_window;

  g_run.app = std::move(app);
  std::atexit(shutDown);
  installCallbacks(window.window);
  double cursorX = 0;
  double cursorY = 0;
  glfwGetCursorPos(window.window, &cursorX, &cursorY);
  g_run.app->mouseX = windowPixel(cursorX);
  g_run.app->mouseY = windowPixel(cursorY);
  seedRandom();

  BaseApp& running = *g_run.app;
  running.setup();
  running.update();
  while (true) {
    running.update();
    window.canvas->beginFrame(window.framebufferWidth, window.framebufferHeight, getWidth(),
                              getHeight());
    running.draw();
    window.canvas->endFrame();
    glfwSwapBuffers(window.window);
    glfwPollEvents();
    // This poll still held the events from before the first swap; from now on mouse events
    // reach the application.
    g_run.mouseGateOpen = true;
    if (g_run.quitting) break;
  }
  shutDown();
  std::exit(0);
}

void setVerticalSync(bool enabled) {
  if (g_window == nullptr || g_window->window == nullptr) return;
  glfwSwapInterval(enabled ? 1 : 0);
}

}  // namespace platform
