// The one order of a pass of the run loop.
#include "frame_loop.h"

namespace platform {

FrameLoop::FrameLoop(BaseApp& app, InputDispatch& input, Canvas& canvas, FrameGate& gate)
    : app_(app), input_(input), canvas_(canvas), gate_(gate) {}

void FrameLoop::start() {
  app_.setup();
  app_.update();
}

bool FrameLoop::runPass(FrameHost& host) {
  if (framesDrawn_ > 0) {
    host.pollEvents();
    input_.pollFinished();
    if (!input_.quitting()) host.waitForNextFrame();
    if (input_.quitting()) return false;
  }
  host.frameStarting();
  app_.update();
  canvas_.beginFrame(host.frameSetup());
  app_.draw();
  canvas_.endFrame();
  ++framesDrawn_;
  if (gate_.lastFramePassed()) {
    host.present();
    ++framesPresented_;
  }
  return true;
}

}  // namespace platform
