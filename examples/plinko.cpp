// Balls dropped through rows of pegs into bins that score: click to drop one at the pointer.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_contact.h>
#include <ballpit/physics/physics_polygon.h>
#include <ballpit/physics/physics_rect.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/graphics.h>
#include <ballpit/platform/random.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Plinko : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(16, 40, 32);
    platform::setVerticalSync(true);
    platform::setWindowTitle("Plinko");
    world.init();
    world.setGravity(0, 10);
    world.createBounds(0, 0, WIDTH_PX, HEIGHT_PX);

    for (int row = 0; row < ROWS; ++row) {
      const float y = FIRST_ROW_Y_PX + ROW_SPACING_PX * static_cast<float>(row);
      const float offset = row % 2 == 0 ? PEG_SPACING_PX / 2 : PEG_SPACING_PX;
      for (float x = offset; x < WIDTH_PX; x += PEG_SPACING_PX) {
        PhysicsCircle peg;
        peg.setPhysics(0, 0.4f, 0.1f);
        peg.setup(world.getWorld(), x, y, PEG_RADIUS_PX);
        peg.setColor(platform::Color(230, 230, 240));
        pegs.push_back(peg);
      }
    }

    const float binWidth = WIDTH_PX / BINS;
    for (int i = 0; i < BINS; ++i) {
      const float left = binWidth * static_cast<float>(i);
      // Pointed on top, so that no ball comes to rest on a divider.
      if (i > 0) {
        const std::vector<platform::Vec2f> wall{{left - 3, HEIGHT_PX},
                                                {left + 3, HEIGHT_PX},
                                                {left + 3, BIN_TOP_Y_PX + 12},
                                                {left, BIN_TOP_Y_PX},
                                                {left - 3, BIN_TOP_Y_PX + 12}};
        PhysicsPolygon divider;
        divider.setup(world, wall);
        divider.color = platform::Color(200, 200, 200);
        dividers.push_back(divider);
      }
      // A sensor along the bin's floor: a ball that reaches it scores and goes.
      PhysicsRect sensor;
      sensor.setSensor(true);
      sensor.setup(world, left + binWidth / 2, HEIGHT_PX - 12, binWidth - 10, 16);
      const int points = BIN_POINTS[static_cast<std::size_t>(i)];
      sensor.events().touchStartEvents.subscribe([this, points](const void*, PhysicsTouch& touch) {
        // A ball that scored this step in another bin has gone already.
        if (touch.other.getBody() == nullptr) return;
        score += points;
        // Delivered after the step, where a body may be destroyed.
        touch.other.destroy();
      });
      sensors.push_back(sensor);
    }
  }

  void update() override {
    world.update();
    std::erase_if(balls, [](const PhysicsCircle& ball) { return ball.getBody() == nullptr; });
  }

  void draw() override {
    const float binWidth = WIDTH_PX / BINS;
    for (int i = 0; i < BINS; ++i) {
      // The bin's floor, glowing where the sensor listens.
      platform::setColor(60, 90, 200);
      platform::rect(binWidth * static_cast<float>(i) + 5, HEIGHT_PX - 20, binWidth - 10, 16);
      const std::string points = std::to_string(BIN_POINTS[static_cast<std::size_t>(i)]);
      platform::setColor(255, 220, 120);
      platform::drawBitmapString(points, binWidth * (static_cast<float>(i) + 0.5f) -
                                             4 * static_cast<float>(points.size()),
                                 BIN_TOP_Y_PX + 40);
    }
    for (PhysicsPolygon& divider : dividers) divider.draw();
    for (PhysicsCircle& peg : pegs) peg.draw();
    for (PhysicsCircle& ball : balls) ball.draw();
    platform::setColor(255);
    platform::drawBitmapString("Click to drop a ball; Escape quits", 20, 30);
    platform::drawBitmapString("Score " + std::to_string(score), 20, 50);
  }

  void mouseReleased(int x, int, int) override {
    if (balls.size() >= MOST_BALLS) return;
    // A little off the pointer, so that no ball stands balanced on a peg.
    const float dropX = std::clamp(static_cast<float>(x) + platform::random(-1, 1),
                                   BALL_RADIUS_PX + 1, WIDTH_PX - BALL_RADIUS_PX - 1);
    PhysicsCircle ball;
    ball.setPhysics(1, 0.4f, 0.1f);
    ball.setup(world.getWorld(), dropX, DROP_Y_PX, BALL_RADIUS_PX);
    ball.setColor(platform::Color(255, 120, 30));
    ball.setSleepOverlay(false);
    balls.push_back(ball);
  }
  using platform::BaseApp::mouseReleased;

 private:
  static constexpr float WIDTH_PX = 1024, HEIGHT_PX = 768;
  static constexpr int ROWS = 9, BINS = 8;
  static constexpr float FIRST_ROW_Y_PX = 140, ROW_SPACING_PX = 52, PEG_SPACING_PX = 64;
  static constexpr float PEG_RADIUS_PX = 6, BALL_RADIUS_PX = 10, DROP_Y_PX = 80;
  static constexpr float BIN_TOP_Y_PX = 620;
  static constexpr std::array<int, BINS> BIN_POINTS{10, 50, 100, 500, 500, 100, 50, 10};
  // Clicks beyond this many balls in play drop nothing.
  static constexpr std::size_t MOST_BALLS = 60;

  int score = 0;
  // The world goes last: every shape's body belongs to it.
  PhysicsWorld world;
  std::vector<PhysicsCircle> pegs, balls;
  std::vector<PhysicsPolygon> dividers;
  std::vector<PhysicsRect> sensors;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<Plinko>());
}
