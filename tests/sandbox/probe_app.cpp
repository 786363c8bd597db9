// A small application for the real-window tests of the run loop: it writes one line per
// callback to standard output, so a test can see exactly what the platform delivered, and
// counts its frames. Its set-up waits for a line on standard input, which lets a test queue
// input before the first frame. On exit it reports the times between the frames it drew after
// its third. Its picture never changes; with --present-every-frame it turns off the skipping
// of unchanged frames, as an application that draws with OpenGL itself would. With --notices
// the log prints from Notice on, so that the window's choice of renderer shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "callback_lines.h"
#include "ballpit/platform/app_window.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"

namespace {

class ProbeApp : public testsupport::CallbackLines {
 public:
  ~ProbeApp() override { line("destroyed"); }

  void setup() override {
    line("setup " + std::to_string(platform::getWidth()) + "x" +
         std::to_string(platform::getHeight()));
    std::string go;
    std::getline(std::cin, go);
  }
  void draw() override {
    const Clock::time_point now = Clock::now();
    ++frames;
    line("frame " + std::to_string(frames));
    // The first frames wait for the window to show; from the third on the loop runs freely.
    if (frames > 3) {
      const Ms interval = now - lastFrame;
      shortest = std::min(shortest, interval);
      sinceThird += interval;
    }
    lastFrame = now;
    platform::setColor(255);
    platform::drawBitmapString("probe", 20, 40);
  }
  void exit() override {
    if (frames > 3) {
      line("frame intervals: shortest " + std::to_string(shortest.count()) + " ms, mean " +
           std::to_string(sinceThird.count() / (frames - 3)) + " ms");
    }
    line("exit");
  }

 protected:
  void line(const std::string& text) override {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
  }

 private:
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  int frames = 0;
  Clock::time_point lastFrame;
  Ms shortest = Ms::max();
  Ms sinceThird{0};
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> options(argv + 1, argv + argc);
  const auto given = [&](std::string_view option) {
    return std::ranges::find(options, option) != options.end();
  };
  if (given("--notices")) platform::setLogLevel(platform::LogLevel::Notice);
  platform::AppWindow window;
  platform::setupOpenGL(window, 640, 480, 0);
  if (given("--present-every-frame")) platform::setSkipUnchangedFrames(false);
  platform::runApp(std::make_unique<ProbeApp>());
}
