// A browser page as the window's host: one pass of the frame loop per animation frame, run by
// the browser, with the page's events arriving between them.
#include <emscripten/emscripten.h>

#include <cmath>
#include <memory>
#include <utility>

#include "ballpit/platform/log.h"
#include "gl_common.h"
#include "shader_backend.h"
#include "window_hints.h"
#include "window_host.h"

namespace platform {
namespace {

// The browser shows what a frame drew once the animation frame's callback returns, and keeps
// the picture while a frame draws nothing, so a frame the gate holds back makes no GL call.
// Nothing is polled or waited for: the browser paces the frames and delivers the events.
class PageHost final : public FrameHost {
 public:
  explicit PageHost(FramePipeline& pipeline) : pipeline_(pipeline) {}

  void frameStarting() override { pipeline_.frameStarted(glfwGetTime()); }

  // Each check of the context's errors waits for the GPU process (some 3 ms), so only the
  // first frame's are checked, to tell a context that cannot draw.
  void present() override {
    if (!firstFrame_) return;
    firstFrame_ = false;
    checkGlErrors(true);
  }

  void pollEvents() override {}
  void waitForNextFrame() override {}

 private:
  FramePipeline& pipeline_;
  bool firstFrame_ = true;
};

struct Frames {
  FramePipeline& pipeline;
  PageHost host;
  void (*shutDown)();
};

// The page's text below the canvas becomes what its data-ended attribute says.
EM_JS(void, tellThePageItEnded, (), {
  const status = document.getElementById("status");
  if (status && status.dataset.ended) status.textContent = status.dataset.ended;
});

EM_JS(void, setCanvasCssWidth, (int width), { Module.canvas.style.width = width + "px"; });

void runOnePass(void* arg) {
  Frames& frames = *static_cast<Frames*>(arg);
  if (frames.pipeline.runPass(frames.host)) return;
  emscripten_cancel_main_loop();
  frames.shutDown();
  tellThePageItEnded();
}

}  // namespace

// The canvas's pixels are device pixels, its CSS width the logical size: crisp on a dense
// display, and the page's style may still shrink it to fit (its height follows its pixels'
// proportions).
RendererWindow openRendererWindow(int width, int height, GLFWerrorfun) {
  applyWindowHints("ballpit", Renderer::Shaders);
  // An opaque canvas: with an alpha channel the browser would blend the picture with the page.
  glfwWindowHint(GLFW_ALPHA_BITS, 0);
  const double ratio = emscripten_get_device_pixel_ratio();
  GLFWwindow* window =
      glfwCreateWindow(static_cast<int>(std::lround(width * ratio)),
                       static_cast<int>(std::lround(height * ratio)), "", nullptr, nullptr);
  if (window == nullptr) return {nullptr, nullptr, "cannot open a window with a WebGL 1 context"};
  setCanvasCssWidth(width);
  glfwMakeContextCurrent(window);
  auto shaders = std::make_unique<ShaderBackend>(GlslVersion::Es100);
  if (!shaders->ready()) {
    glfwDestroyWindow(window);
    return {nullptr, nullptr, "the shader renderer cannot draw: " + shaders->error()};
  }
  log(LogLevel::Notice, "setupOpenGL : - drawing with the shader renderer on " + glVersion() + " -");
  return {window, std::move(shaders), ""};
}

void runFrames(GLFWwindow*, FramePipeline& pipeline, void (*shutDown)()) {
  // Lives while the page does: the browser calls back into it after runApp has left.
  static Frames frames{pipeline, PageHost(pipeline), shutDown};
  // Unwinds to the browser, which then calls runOnePass once per animation frame.
  emscripten_set_main_loop_arg(runOnePass, &frames, 0, true);
  __builtin_unreachable();
}

}  // namespace platform
