// A small application for the real-window tests of the run loop: it writes one line per
// callback to standard output, so a test can see exactly what the platform delivered.
// Its set-up waits for a line on standard input, which lets a test queue input before the
// first frame. On exit it reports the frames per second it drew after its third frame.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "ballpit/platform/app_window.h"
#include "ballpit/platform/graphics.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string args(int a, int b) { return " " + std::to_string(a) + " " + std::to_string(b); }

class ProbeApp : public platform::BaseApp {
 public:
  ~ProbeApp() override { say("destroyed"); }

  void setup() override {
    say("setup " + std::to_string(platform::getWidth()) + "x" +
        std::to_string(platform::getHeight()));
    std::string go;
    std::getline(std::cin, go);
  }
  void draw() override {
    // A few are enough to tell that the loop runs and has polled for input.
    ++frames;
    if (frames <= 3) say("frame " + std::to_string(frames));
    if (frames == 3) thirdFrame = Clock::now();
    platform::setColor(255);
    platform::drawBitmapString("probe", 20, 40);
  }
  void exit() override {
    if (frames > 3) {
      const std::chrono::duration<double> since = Clock::now() - thirdFrame;
      std::string line = "frame rate ";
      line += std::to_string((frames - 3) / since.count());
      say(line);
    }
    say("exit");
  }
  void windowResized(int width, int height) override { say("windowResized" + args(width, height)); }
  void keyPressed(int key) override { say("keyPressed " + std::to_string(key)); }
  void keyReleased(int key) override { say("keyReleased " + std::to_string(key)); }
  void mouseMoved(int x, int y) override { say("mouseMoved" + args(x, y)); }
  void mouseDragged(int x, int y, int button) override {
    say("mouseDragged" + args(x, y) + " " + std::to_string(button));
  }
  void mousePressed(int x, int y, int button) override {
    say("mousePressed" + args(x, y) + " " + std::to_string(button));
  }
  void mouseReleased() override { say("mouseReleased"); }
  void mouseReleased(int x, int y, int button) override {
    say("mouseReleased" + args(x, y) + " " + std::to_string(button));
  }

 private:
  using Clock = std::chrono::steady_clock;
  int frames = 0;
  Clock::time_point thirdFrame;
};

}  // namespace

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 640, 480, 0);
  platform::runApp(std::make_unique<ProbeApp>());
}
