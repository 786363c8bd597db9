// The input rules, kept free of the windowing library.
#include "input_dispatch.h"

#include <cmath>
#include <utility>

#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"
#include "ballpit/platform/log.h"
#include "drawing_context.h"

namespace platform {
namespace {

// The logical pixel a device position lies in.
int logicalPixel(double devicePosition, float contentScale) {
  // Floor, not a plain cast, which rounds towards zero: at scale 2, device position -1 is -0.5 and
  // belongs to pixel -1, while a cast would put it in pixel 0.
  return static_cast<int>(std::floor(devicePosition / contentScale));
}

}  // namespace

InputDispatch::InputDispatch(BaseApp& app, float contentScale)
    : app_(app), contentScale_(contentScale) {}

void InputDispatch::key(int physicalKey, KeyAction action, std::optional<int> code) {
  if (quitting_) return;
  if (action == KeyAction::Release) {
    if (const auto held = heldKeys_.find(physicalKey); held != heldKeys_.end()) {
      code = held->second;
      heldKeys_.erase(held);
    }
    if (code) app_.keyReleased(*code);
    return;
  }
  if (!code) return;
  // A repeat overwrites the code too, so the release matches the latest code delivered.
  heldKeys_[physicalKey] = *code;
  app_.keyPressed(*code);
  // quitOnEscape_ is read after keyPressed, so a handler that turns it off there already stops
  // this press from quitting. Repeats do not quit.
  if (*code == KEY_ESC && action == KeyAction::Press && quitOnEscape_) {
    log(LogLevel::Verbose, "app is being terminated!");
    quitting_ = true;
  }
}

void InputDispatch::cursorMoved(double x, double y) {
  if (quitting_) return;
  cursorPlaced(x, y);
  if (!mouseGateOpen_) return;
  if (heldButtons_ != 0) {
    app_.mouseDragged(app_.mouseX, app_.mouseY, dragButton_);
  } else {
    app_.mouseMoved(app_.mouseX, app_.mouseY);
  }
}

void InputDispatch::scrolled(double scrollX, double scrollY) {
  if (quitting_ || !mouseGateOpen_) return;
  app_.mouseScrolled(app_.mouseX, app_.mouseY, static_cast<float>(scrollX),
                     static_cast<float>(scrollY));
}

void InputDispatch::cursorPlaced(double x, double y) {
  // The device position is kept as well, so that contentScaleChanged can divide it anew: 300 is
  // pixel 300 at scale 1 and pixel 150 at scale 2.
  pointerX_ = x;
  pointerY_ = y;
  app_.mouseX = logicalPixel(x, contentScale_);
  app_.mouseY = logicalPixel(y, contentScale_);
}

void InputDispatch::mouseButton(int button, bool pressed) {
  if (quitting_) return;
  // `button` must be from 0 to 31 for the shift to be valid.
  const unsigned bit = 1u << button;
  if (pressed) {
    // Recorded before the gate is checked, so a button pressed while the gate is shut still turns
    // later moves into drags.
    heldButtons_ |= bit;
    dragButton_ = button;
  } else {
    heldButtons_ &= ~bit;
  }
  if (!mouseGateOpen_) return;
  if (pressed) {
    app_.mousePressed(app_.mouseX, app_.mouseY, button);
  } else {
    app_.mouseReleased(app_.mouseX, app_.mouseY, button);
    app_.mouseReleased();
  }
}

void InputDispatch::resized(int deviceWidth, int deviceHeight) {
  if (quitting_) return;
  const int width = logicalSize(deviceWidth, contentScale_);
  const int height = logicalSize(deviceHeight, contentScale_);
  setViewSize(width, height);
  app_.windowResized(width, height);
}

void InputDispatch::contentScaleChanged(float contentScale, int deviceWidth, int deviceHeight) {
  if (quitting_) return;
  contentScale_ = contentScale;
  // Must follow the new contentScale_, which cursorPlaced divides by.
  cursorPlaced(pointerX_, pointerY_);
  // A 1024-wide window going from scale 1 to 2 with a framebuffer now 2048 wide is still 1024
  // logical pixels, so windowResized is not called for its width.
  if (logicalSize(deviceWidth, contentScale) != getWidth() ||
      logicalSize(deviceHeight, contentScale) != getHeight()) {
    resized(deviceWidth, deviceHeight);
  }
}

void InputDispatch::filesDropped(std::vector<std::string> paths) {
  if (quitting_) return;
  DragInfo info;
  info.files = std::move(paths);
  info.position = {static_cast<float>(app_.mouseX), static_cast<float>(app_.mouseY)};
  app_.dragEvent(std::move(info));
}

void InputDispatch::closeRequested() { quitting_ = true; }

// Nothing shuts the gate again, so calls after the first change nothing.
void InputDispatch::pollFinished() { mouseGateOpen_ = true; }

}  // namespace platform
