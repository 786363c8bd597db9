// The rules that turn raw window events into BaseApp calls. The window feeds it from its
// library's callbacks and the tests feed it directly, so both go through the same rules.
//
// Pixels. The window reports device pixels (those of the framebuffer); the application sees
// logical pixels, device pixels divided by the content scale, so that a 1024 x 768 window is
// as large on a 2x panel as on a 1x one. At scale 1 the two are the same.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ballpit/platform/base_app.h"

namespace platform {

enum class KeyAction { Press, Repeat, Release };

/// One thread, one application. After Escape or a close request every later event is
/// ignored; the run loop then ends after its current poll.
class InputDispatch {
 public:
  /// `app` must outlive the dispatch. `contentScale` is device pixels per logical pixel, here
  /// and in contentScaleChanged; it must be above 0 (the window reads 1 where the library
  /// reports no such scale).
  explicit InputDispatch(BaseApp& app, float contentScale = 1);

  /// A key went down, repeated or came up. `physicalKey` tells keys apart whatever they are
  /// mapped to (the window system's scancode); `code` is the key's code under the current
  /// layout and modifiers (key_codes.h), or nothing for keys without one. A release carries
  /// its press's code, even when Shift went up first ('A' is released as 'A', not as 'a');
  /// a release of a key never seen pressed carries `code`. Escape's press (after keyPressed)
  /// quits, unless setQuitOnEscape(false).
  void key(int physicalKey, KeyAction action, std::optional<int> code);

  /// The pointer moved to (x, y) in device pixels, fractions allowed; the application gets
  /// the logical pixel it is in. A drag (with the button pressed last) while any button is
  /// held, otherwise a move.
  void cursorMoved(double x, double y);
  /// The pointer's position at start: kept for the application, no callback.
  void cursorPlaced(double x, double y);
  /// `button` in BaseApp's numbering. A release calls mouseReleased(x, y, button), then
  /// mouseReleased(), at the last pointer position.
  void mouseButton(int button, bool pressed);
  /// A wheel or a touchpad scrolled: mouseScrolled at the last pointer position, from the same
  /// poll on as the other mouse events.
  void scrolled(double scrollX, double scrollY);

  /// The framebuffer's new size in device pixels: the view size, in logical pixels (rounded),
  /// is set before windowResized hears of it.
  void resized(int deviceWidth, int deviceHeight);
  /// The window went to a display of another content scale; its framebuffer is now
  /// deviceWidth x deviceHeight (the windowing library resizes it, on systems that can, to
  /// keep its logical size). The pointer is reread in the new scale, and when the logical
  /// size changed the view size is set and windowResized called, as for a resize.
  void contentScaleChanged(float contentScale, int deviceWidth, int deviceHeight);
  float contentScale() const { return contentScale_; }
  /// Files dropped onto the window, at the last pointer position.
  void filesDropped(std::vector<std::string> paths);
  /// The window system asks the window to close: quits.
  void closeRequested();

  /// The run loop polled for events after a frame was shown. The poll after the first swap
  /// still held events from before it, so mouse events reach the application only from the
  /// next poll on; earlier ones are dropped (the pointer position is still kept).
  void pollFinished();

  bool quitting() const { return quitting_; }
  /// On (the default), Escape's press quits after keyPressed. Off, Escape is a key like any
  /// other: its press and its release reach the application, and only a close request quits.
  void setQuitOnEscape(bool enabled) { quitOnEscape_ = enabled; }

 private:
  BaseApp& app_;
  float contentScale_;
  /// The pointer as last reported, in device pixels.
  double pointerX_ = 0;
  double pointerY_ = 0;
  bool mouseGateOpen_ = false;
  bool quitting_ = false;
  bool quitOnEscape_ = true;
  /// Buttons held down, as bits; `dragButton_` is the latest one pressed.
  unsigned heldButtons_ = 0;
  int dragButton_ = 0;
  /// The code each held key was last delivered with, by physical key.
  std::unordered_map<int, int> heldKeys_;
};

}  // namespace platform
