// Five steel balls on rods from a bar: drag one or two aside and let go, and the swing passes
// through the row to the far end.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_drag.h>
#include <ballpit/physics/physics_joint.h>
#include <ballpit/physics/physics_rect.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/graphics.h>

#include <cstddef>
#include <memory>
#include <vector>

class NewtonsCradle : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(24, 28, 40);
    platform::setVerticalSync(true);
    platform::setWindowTitle("Newton's cradle");
    world.init();
    world.setGravity(0, 10);
    // Steps keep to real time whatever the frame rate; drawing goes between the last two.
    world.interpolate = true;
    world.createBounds(0, 0, 1024, 768);

    bar.setup(world, CENTRE_X_PX, BAR_Y_PX - BAR_HEIGHT_PX / 2, 420, BAR_HEIGHT_PX);
    bar.color = platform::Color(150, 105, 60);
    for (int i = 0; i < BALLS; ++i) {
      const platform::Vec2f pivot{CENTRE_X_PX + SPACING_PX * static_cast<float>(i - BALLS / 2),
                                  BAR_Y_PX};
      PhysicsCircle ball;
      // Bounce 1 with Box2D's own threshold of 1 m/s: a gentle swing still passes through.
      ball.setPhysics(3, 1, 0);
      // Steel blue, one colour for every ball, asleep or not.
      ball.setColor(platform::Color(120, 160, 220));
      ball.setSleepOverlay(false);
      ball.setup(world.getWorld(), pivot.x, pivot.y + ROD_PX, RADIUS_PX);
      balls.push_back(ball);
      pivots.push_back(pivot);
      // The joint stays in the world without a copy of it here.
      PhysicsJoint rod;
      rod.setupDistance(world, bar, ball, pivot, {pivot.x, pivot.y + ROD_PX});
    }
  }

  void update() override { world.advance(platform::getFrameTime()); }

  void draw() override {
    bar.draw();
    // Rods to where the balls are drawn, which is between steps.
    platform::setColor(200, 200, 200);
    for (std::size_t i = 0; i < balls.size(); ++i) {
      platform::line(pivots[i], balls[i].getDrawPosition());
    }
    for (PhysicsCircle& ball : balls) ball.draw();
    platform::setColor(255);
    platform::drawBitmapString("Drag a ball aside and let go; Escape quits", 20, 30);
  }

  void mousePressed(int x, int y, int) override { drag.grab(world, at(x, y)); }
  void mouseDragged(int x, int y, int) override { drag.moveTo(at(x, y)); }
  void mouseReleased(int, int, int) override { drag.release(); }
  using platform::BaseApp::mouseReleased;

 private:
  static platform::Vec2f at(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

  static constexpr int BALLS = 5;
  static constexpr float CENTRE_X_PX = 512, BAR_Y_PX = 160, BAR_HEIGHT_PX = 16;
  static constexpr float ROD_PX = 200, RADIUS_PX = 30;
  // A tenth of a pixel apart: touching as far as the solver can tell, yet not pressed
  // together, where it would share each impact among the whole row.
  static constexpr float SPACING_PX = 2 * RADIUS_PX + 0.1f;

  // The world goes last: every shape's body and joint belongs to it.
  PhysicsWorld world;
  PhysicsDrag drag;
  PhysicsRect bar;
  std::vector<PhysicsCircle> balls;
  std::vector<platform::Vec2f> pivots;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<NewtonsCradle>());
}
