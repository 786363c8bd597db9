// The application base: the callbacks through which the run loop drives an application.
#pragma once

#include <string>
#include <vector>

#include "ballpit/platform/geometry.h"

namespace platform {

/// Files dropped onto the window.
struct DragInfo {
  std::vector<std::string> files;
  Vec2f position;
};

/// A message posted to the application.
struct Message {
  std::string message;
};

/// Every callback runs on the main thread, one at a time, never during another. Coordinates
/// are logical pixels (graphics.h). Mouse buttons: 0 left, 1 middle, 2 right. Key codes:
/// see key_codes.h.
class BaseApp {
 public:
  virtual ~BaseApp() = default;

  virtual void setup() {}
  virtual void update() {}
  virtual void draw() {}
  virtual void exit() {}
  virtual void windowResized(int width, int height) { (void)width, (void)height; }
  virtual void keyPressed(int key) { (void)key; }
  virtual void keyReleased(int key) { (void)key; }
  virtual void mouseMoved(int x, int y) { (void)x, (void)y; }
  virtual void mouseDragged(int x, int y, int button) { (void)x, (void)y, (void)button; }
  virtual void mousePressed(int x, int y, int button) { (void)x, (void)y, (void)button; }
  virtual void mouseReleased() {}
  virtual void mouseReleased(int x, int y, int button) { (void)x, (void)y, (void)button; }
  /// A mouse wheel or a touchpad scrolled by (scrollX, scrollY) with the pointer at (x, y):
  /// a wheel's notch is 1; scrollY is positive away from the user (zoom in, say).
  virtual void mouseScrolled(int x, int y, float scrollX, float scrollY) {
    (void)x, (void)y, (void)scrollX, (void)scrollY;
  }
  virtual void dragEvent(DragInfo info) { (void)info; }
  virtual void gotMessage(Message message) { (void)message; }

  /// The last mouse position, kept by the run loop on the application's behalf.
  int mouseX = 0;
  int mouseY = 0;
};

}  // namespace platform
