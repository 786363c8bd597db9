// The frame pipeline: the drawing context, the input rules and the loop, put together once.
#include "frame_pipeline.h"

namespace platform {
namespace {

// Joins the input rules and the loop to one application, passes window changes to drawing first
// and input second, and remembers which pipeline is current. start and runPass work through the
// loop that attach builds, so attach must come first.
FramePipeline* g_current = nullptr;

}  // namespace

FramePipeline::FramePipeline(RenderBackend& backend, Framebuffer framebuffer,
                             RenderBackend* drawnFrames)
    : drawing_(backend, framebuffer, drawnFrames) {}

FramePipeline::~FramePipeline() {
  // Destroying a pipeline that is not current leaves the current one in place.
  if (g_current == this) g_current = nullptr;
}

void FramePipeline::attach(BaseApp& app) {
  // The loop refers to the input rules, so it goes first.
  loop_.reset();
  input_.emplace(app, drawing_.framebuffer().contentScale);
  // Each attach builds new input rules, so the stored choice is handed over again.
  input_->setQuitOnEscape(quitOnEscape_);
  loop_.emplace(app, *input_, drawing_);
}

void FramePipeline::detach() {
  // The loop holds a reference to the input rules and must not outlive them.
  loop_.reset();
  input_.reset();
}

void FramePipeline::start() { loop_->start(); }

bool FramePipeline::runPass(FrameHost& host) { return loop_->runPass(host); }

void FramePipeline::resized(int deviceWidth, int deviceHeight) {
  drawing_.resized(deviceWidth, deviceHeight);
  if (input_) input_->resized(deviceWidth, deviceHeight);
}

void FramePipeline::contentScaleChanged(float contentScale) {
  drawing_.contentScaleChanged(contentScale);
  if (input_) {
    const Framebuffer& framebuffer = drawing_.framebuffer();
    input_->contentScaleChanged(contentScale, framebuffer.deviceWidth, framebuffer.deviceHeight);
  }
}

void FramePipeline::setQuitOnEscape(bool enabled) {
  quitOnEscape_ = enabled;
  if (input_) input_->setQuitOnEscape(enabled);
}

FramePipeline* currentPipeline() {
  // The drawing context is compared as well, so a pipeline whose context has since been replaced
  // counts as not current.
  return g_current != nullptr && currentDrawingContext() == &g_current->drawing() ? g_current
                                                                                  : nullptr;
}

void setCurrentPipeline(FramePipeline* pipeline) {
  g_current = pipeline;
  setCurrentDrawingContext(pipeline != nullptr ? &pipeline->drawing() : nullptr);
}

}  // namespace platform
