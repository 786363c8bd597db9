// A small application for the real-window tests of images, and the page of the browser's: it
// draws the PNG file named by BALLPIT_IMAGE_PATH (quadrants.png without it) at 200 x 200
// pixels with its top-left corner at (100, 100), as BALLPIT_IMAGE_SCENE says (plain without
// it), over a grey background, and a white square at (400, 100) to (450, 150) after it. Its
// picture never changes until T is pressed, which halves the tint.
//   plain    in white, as the image is
//   turned   turned by 90 degrees about its centre, clockwise on the screen
//   tinted   in (255, 128, 0)
// A copy of the image outlives the window, to show that it then frees nothing. It prints
// nothing of its own.
#include <cstdlib>
#include <memory>
#include <string>

#include "ballpit/platform/app_window.h"
#include "ballpit/platform/base_app.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/image.h"

namespace {

// Goes after the window, the renderer and the application are gone.
platform::Image g_outlivesTheWindow;

std::string environment(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : otherwise;
}

class ImageProbe : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(40, 40, 40);
    image_ = platform::Image::load(environment("BALLPIT_IMAGE_PATH", "quadrants.png"));
    g_outlivesTheWindow = image_;
    scene_ = environment("BALLPIT_IMAGE_SCENE", "plain");
    if (scene_ == "tinted") tint_ = platform::Color(255, 128, 0);
  }

  void draw() override {
    platform::setColor(tint_);
    if (scene_ == "turned") {
      platform::pushMatrix();
      platform::translate(200, 200);
      platform::rotate(90);
      platform::drawImage(image_, -100, -100, 200, 200);
      platform::popMatrix();
    } else {
      platform::drawImage(image_, 100, 100, 200, 200);
    }
    platform::setColor(255);
    platform::rect(400, 100, 50, 50);
  }

  void keyPressed(int key) override {
    if (key == 't') tint_ = platform::Color(tint_.r / 2, tint_.g / 2, tint_.b / 2);
  }

 private:
  platform::Image image_;
  std::string scene_;
  platform::Color tint_{255, 255, 255};
};

}  // namespace

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 640, 480, 0);
  platform::runApp(std::make_unique<ImageProbe>());
}
