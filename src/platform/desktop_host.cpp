// The desktop as the window's host: a window with the first of the two OpenGL renderers that
// draws in it, and the program's own loop, paced to the display, with the window system's
// events handled between frames.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ballpit/platform/log.h"
#include "frame_pacer.h"
#include "gl_backend.h"
#include "renderer_choice.h"
#include "shader_backend.h"
#include "window_hints.h"
#include "window_host.h"
#include "window_icon.h"

namespace platform {
namespace {

// The primary monitor's refresh rate in Hz; 0 when unknown, as on a virtual X server.
double refreshRate() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  return mode != nullptr ? mode->refreshRate : 0;
}

// Handles input as it comes until `time` on the library's clock, or until the loop is to end.
void handleEventsUntil(const InputDispatch& input, double time) {
  while (!input.quitting()) {
    const double left = time - glfwGetTime();
    if (left <= 0) return;
    glfwWaitEventsTimeout(left);
  }
}

// The window as the frame loop sees it: frames fill the framebuffer, the swap shows them, and
// the library's events reach the dispatch through the callbacks.
class WindowHost final : public FrameHost {
 public:
  WindowHost(GLFWwindow* window, FramePipeline& pipeline, FramePacer pacer)
      : window_(window), pipeline_(pipeline), pacer_(pacer) {}

  void frameStarting() override { pipeline_.frameStarted(glfwGetTime()); }

  void present() override {
    glfwSwapBuffers(window_);
    checkGlErrors(firstFrame_);
    firstFrame_ = false;
  }

  void pollEvents() override { glfwPollEvents(); }

  // Each frame is one fixed step, so frames must come at the display's rate even where the
  // swap does not wait for it.
  void waitForNextFrame() override {
    handleEventsUntil(*pipeline_.input(), pacer_.nextFrameAt(glfwGetTime()));
  }

 private:
  GLFWwindow* window_;
  FramePipeline& pipeline_;
  FramePacer pacer_;
  bool firstFrame_ = true;
};

std::string rendererLabel(Renderer renderer) {
  return renderer == Renderer::Shaders ? "the shader renderer" : "the fixed-function renderer";
}

std::string contextLabel(Renderer renderer) {
  if (renderer == Renderer::Shaders) {
    return "an OpenGL " + std::to_string(SHADER_GL_MAJOR) + "." +
           std::to_string(SHADER_GL_MINOR) + " core-profile context";
  }
  return "an OpenGL " + std::to_string(GL_NEEDED_MAJOR) + "." + std::to_string(GL_NEEDED_MINOR) +
         " context";
}

// The renderer, made in the current context, or null with `failure` saying why it cannot
// draw there.
std::unique_ptr<RenderBackend> makeRenderer(Renderer renderer, std::string& failure) {
  if (renderer == Renderer::Shaders) {
    auto shaders = std::make_unique<ShaderBackend>(GlslVersion::Core150);
    if (shaders->ready()) return shaders;
    failure = "cannot draw: " + shaders->error();
    return nullptr;
  }
  // Asked for or not, a driver may hand out a context without the fixed-function pipeline
  // (a core profile, say), and every frame would then be black.
  if (const std::string missing = missingGlFeatures(); !missing.empty()) {
    failure = "needs " + missing;
    return nullptr;
  }
  return std::make_unique<GlBackend>();
}

// Opens a width x height window with the context `renderer` needs and makes the renderer in
// it. What cannot be had leaves no window behind.
RendererWindow openFor(Renderer renderer, int width, int height, GLFWerrorfun libraryErrors) {
  applyWindowHints("ballpit", renderer);
  // Why a window cannot be opened (no such context, say) goes into the failure.
  glfwSetErrorCallback(nullptr);
  GLFWwindow* window = glfwCreateWindow(width, height, "", nullptr, nullptr);
  const char* description = nullptr;
  const int error = glfwGetError(&description);
  const std::string why = description != nullptr ? description : "";
  glfwSetErrorCallback(libraryErrors);
  if (window == nullptr) {
    return {nullptr, nullptr,
            "cannot open a window with " + contextLabel(renderer) +
                (why.empty() ? "" : ": " + why)};
  }
  if (error != GLFW_NO_ERROR) libraryErrors(error, why.c_str());
  glfwMakeContextCurrent(window);
  std::string failure;
  std::unique_ptr<RenderBackend> backend = makeRenderer(renderer, failure);
  if (backend == nullptr) {
    glfwDestroyWindow(window);
    return {nullptr, nullptr, failure};
  }
  setWindowIcon(window);
  return {window, std::move(backend), ""};
}

// The first of `renderers` that opens and draws, in a window whose context is current, logged
// at Notice with the reasons of those before it; when none can, no window and every reason.
RendererWindow openFirstThatDraws(const std::vector<Renderer>& renderers, int width, int height,
                                  GLFWerrorfun libraryErrors) {
  std::string reasons;
  for (const Renderer renderer : renderers) {
    RendererWindow opened = openFor(renderer, width, height, libraryErrors);
    if (opened.window != nullptr) {
      log(LogLevel::Notice, "setupOpenGL : - drawing with " + rendererLabel(renderer) +
                                " on OpenGL " + glVersion() +
                                (reasons.empty() ? "" : ", since " + reasons) + " -");
      return opened;
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += rendererLabel(renderer) + " " + opened.failure;
  }
  return {nullptr, nullptr, reasons};
}

}  // namespace

RendererWindow openRendererWindow(int width, int height, GLFWerrorfun libraryErrors) {
  const char* forced = std::getenv("BALLPIT_RENDERER");
  const std::vector<Renderer> renderers = renderersToTry(forced);
  RendererWindow opened = openFirstThatDraws(renderers, width, height, libraryErrors);
  if (opened.window == nullptr) {
    opened.failure = renderers.size() == 1 ? "BALLPIT_RENDERER=" + std::string(forced) +
                                                 " allows no other renderer, and " + opened.failure
                                           : "no renderer can draw: " + opened.failure;
  }
  return opened;
}

void runFrames(GLFWwindow* window, FramePipeline& pipeline, void (*shutDown)()) {
  WindowHost host(window, pipeline, FramePacer(refreshRate()));
  while (pipeline.runPass(host)) {
  }
  shutDown();
  std::exit(0);
}

}  // namespace platform
