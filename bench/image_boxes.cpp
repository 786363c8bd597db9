// A program for the frame-cost benchmark: 500 boxes of 18 x 18 pixels in rows over a floor,
// each turning a degree a frame, so that every frame changes and is swapped. Built twice:
// with BALLPIT_TEXTURED_BOXES each box is an image of 16 x 16 pixels tinted by the boxes'
// colour, otherwise a filled rectangle of that colour. It prints nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ballpit/platform/app_window.h"
#include "ballpit/platform/base_app.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/image.h"

namespace {

constexpr int BOXES = 500;
constexpr int PER_ROW = 50;
constexpr float BOX_PX = 18;
constexpr float FLOOR_Y_PX = 740;
constexpr int CRATE_PX = 16;
#ifdef BALLPIT_TEXTURED_BOXES
constexpr bool TEXTURED = true;
#else
constexpr bool TEXTURED = false;
#endif

// A crate: light planks with a dark frame and a cross, opaque.
platform::Image crate() {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(4 * CRATE_PX * CRATE_PX);
  for (int y = 0; y < CRATE_PX; ++y) {
    for (int x = 0; x < CRATE_PX; ++x) {
      const bool frame = x < 2 || y < 2 || x >= CRATE_PX - 2 || y >= CRATE_PX - 2;
      const bool cross = x == y || x == CRATE_PX - 1 - y;
      const std::uint8_t shade = frame || cross ? 120 : static_cast<std::uint8_t>(220 + y % 4 * 8);
      rgba.insert(rgba.end(), {shade, shade, shade, 255});
    }
  }
  return platform::Image::fromPixels(CRATE_PX, CRATE_PX, rgba);
}

class Boxes : public platform::BaseApp {
 public:
  void setup() override {
    if (TEXTURED) crate_ = crate();
  }

  void draw() override {
    ++frames_;
    platform::setColor(90, 90, 90);
    platform::rect(0, FLOOR_Y_PX, 1024, 28);
    platform::setColor(240, 150, 40);
    for (int i = 0; i < BOXES; ++i) {
      platform::pushMatrix();
      platform::translate(
          30 + static_cast<float>(i % PER_ROW) * (BOX_PX + 2),
          FLOOR_Y_PX - BOX_PX / 2 - 1 - static_cast<float>(i / PER_ROW) * (BOX_PX + 2));
      platform::rotate(static_cast<float>((frames_ + i) % 360));
      if (TEXTURED) {
        platform::drawImage(crate_, -BOX_PX / 2, -BOX_PX / 2, BOX_PX, BOX_PX);
      } else {
        platform::rect(-BOX_PX / 2, -BOX_PX / 2, BOX_PX, BOX_PX);
      }
      platform::popMatrix();
    }
  }

 private:
  platform::Image crate_;
  long frames_ = 0;
};

}  // namespace

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<Boxes>());
}
