// An application that writes down every input and resize callback as one line with its
// arguments, such as "keyPressed 97", "mouseReleased 300 200 2" or "windowResized 700 500 view
// 700 500" (the view as getWidth and getHeight give it during the call). The input rules'
// tests keep the lines; the window tests' probe prints them.
#pragma once

#include <string>

#include "ballpit/platform/base_app.h"
#include "ballpit/platform/graphics.h"

namespace testsupport {

class CallbackLines : public platform::BaseApp {
 public:
  void windowResized(int width, int height) override {
    line("windowResized" + args(width, height) + " view" +
         args(platform::getWidth(), platform::getHeight()));
  }
  void keyPressed(int key) override { line("keyPressed " + std::to_string(key)); }
  void keyReleased(int key) override { line("keyReleased " + std::to_string(key)); }
  void mouseMoved(int x, int y) override { line("mouseMoved" + args(x, y)); }
  void mouseDragged(int x, int y, int button) override {
    line("mouseDragged" + args(x, y) + " " + std::to_string(button));
  }
  void mousePressed(int x, int y, int button) override {
    line("mousePressed" + args(x, y) + " " + std::to_string(button));
  }
  void mouseReleased() override { line("mouseReleased"); }
  void mouseReleased(int x, int y, int button) override {
    line("mouseReleased" + args(x, y) + " " + std::to_string(button));
  }
  void mouseScrolled(int x, int y, float scrollX, float scrollY) override {
    line("mouseScrolled" + args(x, y) + " " + std::to_string(scrollX) + " " +
         std::to_string(scrollY));
  }
  void dragEvent(platform::DragInfo info) override {
    std::string text = "dragEvent at" + args(static_cast<int>(info.position.x),
                                             static_cast<int>(info.position.y));
    for (const std::string& file : info.files) text += " " + file;
    line(text);
  }

 protected:
  // Takes each line, without its end.
  virtual void line(const std::string& text) = 0;

 private:
  static std::string args(int a, int b) {
    return " " + std::to_string(a) + " " + std::to_string(b);
  }
};

}  // namespace testsupport
