// An application for the tests of the loop's own calls: it sets a window title, may keep
// Escape for itself, and writes down the frame time and rate it reads on every frame, and
// every key.
//
//   loop_probe [--title TITLE] [--keep-escape]
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "ballpit/platform/app_window.h"
#include "ballpit/platform/base_app.h"

namespace {

class LoopProbe : public platform::BaseApp {
 public:
  LoopProbe(std::string title, bool keepEscape)
      : title_(std::move(title)), keepEscape_(keepEscape) {}

  void setup() override {
    if (!title_.empty()) platform::setWindowTitle(title_);
    if (keepEscape_) platform::setQuitOnEscape(false);
    say("setup");
  }
  void draw() override {
    std::printf("frame %ld time %.6f rate %.0f\n", ++frames_, platform::getFrameTime(),
                platform::getFrameRate());
    std::fflush(stdout);
  }
  void keyPressed(int key) override { say("keyPressed " + std::to_string(key)); }
  void keyReleased(int key) override { say("keyReleased " + std::to_string(key)); }

 private:
  static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  std::string title_;
  bool keepEscape_;
  long frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string title;
  bool keepEscape = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--keep-escape") keepEscape = true;
    if (argument == "--title" && i + 1 < argc) title = argv[++i];
  }
  platform::AppWindow window;
  platform::setupOpenGL(window, 640, 480, 0);
  platform::runApp(std::make_unique<LoopProbe>(title, keepEscape));
}
