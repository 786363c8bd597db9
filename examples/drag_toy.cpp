// Boxes, polygons and balls in a valley: drag any of them with the mouse. G turns gravity off
// and on again.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_drag.h>
#include <ballpit/physics/physics_edge.h>
#include <ballpit/physics/physics_polygon.h>
#include <ballpit/physics/physics_rect.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/graphics.h>

#include <memory>
#include <vector>

// Fills a valley with four groups of a box, a polygon and a ball, then steps and draws them each
// frame. Mouse events go straight to one shared drag object in the order grab, move, release. The
// view has no camera, so window positions serve as world positions unchanged.
class DragToy : public platform::BaseApp {
 public:
  void setup() override {
    platform::setVerticalSync(true);
    platform::setWindowTitle("Drag toy");
    world.init();
    world.setGravity(0, 10);
    world.createBounds(0, 0, 1024, 768);
    // Two slopes fall 140 px from the side walls to a flat bottom between x = 300 and 724, so
    // loose shapes gather in the middle.
    const std::vector<platform::Vec2f> valley{{0, 560}, {300, 700}, {724, 700}, {1024, 560}};
    floor.setPhysics(0, 0, 0.7f);
    floor.setup(world, valley);
    floor.color = platform::Color(160, 160, 160);

    for (int i = 0; i < 4; ++i) {
      // Columns stand at x = 200, 400, 600 and 800. In each, the polygon ends at y = 125, above
      // the box's top at 180, and the ball's left edge is 5 px right of the box, so nothing starts
      // overlapped.
      const float x = 200 + 200 * static_cast<float>(i);
      PhysicsRect box;
      box.setPhysics(1 + static_cast<float>(i), 0.2f, 0.6f);
      box.setup(world, x, 200, 60, 40);
      box.color = platform::Color(240, 150, 40);
      boxes.push_back(box);

      // Five corners of a convex outline, listed clockwise on the screen, 70 px wide and 65 px
      // high.
      const std::vector<platform::Vec2f> gem{
          {x, 60}, {x + 35, 85}, {x + 22, 125}, {x - 22, 125}, {x - 35, 85}};
      PhysicsPolygon polygon;
      polygon.setPhysics(1, 0.2f, 0.6f);
      polygon.setup(world, gem);
      polygon.color = platform::Color(200, 60, 200);
      polygons.push_back(polygon);

      PhysicsCircle ball;
      ball.setPhysics(1, 0.5f, 0.6f);
      ball.setup(world.getWorld(), x + 60, 300, 25);
      balls.push_back(ball);
    }
  }

  void update() override { world.update(); }

  void draw() override {
    floor.draw();
    for (PhysicsRect& box : boxes) box.draw();
    for (PhysicsPolygon& polygon : polygons) polygon.draw();
    for (PhysicsCircle& ball : balls) ball.draw();
    platform::setColor(255);
    // The text names what the next press of G will do, not the present state.
    platform::drawBitmapString(gravityOn ? "Drag anything; G turns gravity off; Escape quits"
                                         : "Drag anything; G turns gravity on; Escape quits",
                               20, 30);
  }

  void mousePressed(int x, int y, int) override { drag.grab(world, at(x, y)); }
  void mouseDragged(int x, int y, int) override { drag.moveTo(at(x, y)); }
  void mouseReleased(int, int, int) override { drag.release(); }
  using platform::BaseApp::mouseReleased;

  void keyReleased(int key) override {
    if (key != 'g' && key != 'G') return;
    gravityOn = !gravityOn;
    world.setGravity(0, gravityOn ? 10.0f : 0.0f);
  }

 private:
  static platform::Vec2f at(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

  // Must start true to match the gravity of 10 that setup gives the world; otherwise the first G
  // would change nothing and the hint would be wrong.
  bool gravityOn = true;
  // The world goes last: every shape's body and the drag's joint belong to it.
  PhysicsWorld world;
  PhysicsDrag drag;
  PhysicsEdge floor;
  std::vector<PhysicsRect> boxes;
  std::vector<PhysicsPolygon> polygons;
  std::vector<PhysicsCircle> balls;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<DragToy>());
}
