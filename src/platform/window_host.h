// What differs between the two systems a window runs on: a desktop's, where the program owns
// its event loop, and a browser's, where the page runs one pass per animation frame.
// app_window.cpp opens the window and wires the library's events the same way on both;
// desktop_host.cpp and page_host.cpp hold the rest.
#pragma once

#include <memory>
#include <string>

#include "ballpit/platform/render_backend.h"
#include "frame_pipeline.h"
#include "glfw.h"

namespace platform {

/// A window whose context is current and the renderer that draws in it; or neither, and why.
struct RendererWindow {
  GLFWwindow* window = nullptr;
  std::unique_ptr<RenderBackend> backend;
  std::string failure;
};

/// After glfwInit: opens a `width` x `height` logical-pixel window with a renderer that draws
/// in it, and logs at Notice which renderer that is. A desktop tries the renderers that
/// BALLPIT_RENDERER allows, in turn (renderer_choice.h), and gives the window the program's
/// icon; a page draws with the shader renderer on WebGL 1, on a canvas of that size in CSS
/// pixels and at the display's density in device pixels. The library's errors during the
/// attempts go into the failure; `libraryErrors` is the error callback to restore after them.
RendererWindow openRendererWindow(int width, int height, GLFWerrorfun libraryErrors);

/// Runs the pipeline's passes on `window`, one a frame, until its input quits; then
/// `shutDown` (the application's exit, then the application, the renderer and the window
/// go), and the program is over: a desktop process ends with status 0, a page's loop stops
/// and the page says that the program has ended.
[[noreturn]] void runFrames(GLFWwindow* window, FramePipeline& pipeline, void (*shutDown)());

/// Checks the context's errors once a frame has been shown (app_window.cpp): those of the
/// first frame end the program.
void checkGlErrors(bool firstFrame);

}  // namespace platform
