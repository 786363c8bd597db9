// A ring of circles dropped into a walled window, where they fall and pile up. Escape quits.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/geometry.h>
#include <ballpit/platform/graphics.h>

#include <cmath>
#include <memory>
#include <vector>

class FallingRing : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(0, 0, 0);
    platform::setVerticalSync(true);
    world.init();
    world.setGravity(0, 10);
    const float width = static_cast<float>(platform::getWidth());
    const float height = static_cast<float>(platform::getHeight());
    world.createBounds(0, 0, width, height);

    for (int i = 0; i < CIRCLES; ++i) {
      const float angle = 2 * platform::PI * static_cast<float>(i) / CIRCLES;
      PhysicsCircle circle;
      circle.setPhysics(1, 0.6f, 0.5f);
      circle.setup(world.getWorld(), width / 2 + RING_RADIUS_PX * std::cos(angle),
                   height / 3 + RING_RADIUS_PX * std::sin(angle), CIRCLE_RADIUS_PX);
      circles.push_back(circle);
    }
  }

  // One step of 1/60 s per frame.
  void update() override { world.update(); }

  void draw() override {
    for (PhysicsCircle& circle : circles) circle.draw();
    platform::setColor(255);
    platform::drawBitmapString("A ring of circles; Escape quits", 20, 30);
  }

 private:
  static constexpr int CIRCLES = 12;
  static constexpr float RING_RADIUS_PX = 120;
  static constexpr float CIRCLE_RADIUS_PX = 24;

  // The world is declared first so that it goes last: the circles' bodies belong to it.
  PhysicsWorld world;
  std::vector<PhysicsCircle> circles;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 800, 600, 0);
  // Runs until Escape or the window's close button ends the process.
  platform::runApp(std::make_unique<FallingRing>());
}
