// The one order of a pass of the run loop.
#include "frame_loop.h"

namespace platform {

// Drives an application pass by pass: start prepares it, then runPass takes input, updates, draws
// and presents. A quit ends the pass before its update.
FrameLoop::FrameLoop(BaseApp& app, InputDispatch& input, DrawingContext& drawing)
    : app_(app), input_(input), drawing_(drawing) {}

void FrameLoop::start() {
  app_.setup();
  app_.update();
}

bool FrameLoop::runPass(FrameHost& host) {
  // The first pass draws at once, with no earlier frame to wait after.
  if (framesDrawn_ > 0) {
    host.pollEvents();
    input_.pollFinished();
    if (!input_.quitting()) host.waitForNextFrame();
    // Asked again because events handed over during the wait can quit too.
    if (input_.quitting()) return false;
  }
  host.frameStarting();
  app_.update();
  drawing_.beginFrame();
  app_.draw();
  drawing_.endFrame();
  ++framesDrawn_;
  if (drawing_.lastFramePassed()) {
    host.present();
    ++framesPresented_;
  }
  return true;
}

}  // namespace platform
