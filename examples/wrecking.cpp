// A wrecking ball on a rope beside a tower of blocks: drag the ball away and let go. Each block
// turns from stone to red by the hardest hit it has taken.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_contact.h>
#include <ballpit/physics/physics_drag.h>
#include <ballpit/physics/physics_joint.h>
#include <ballpit/physics/physics_rect.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/graphics.h>

#include <algorithm>
#include <memory>
#include <vector>

class Wrecking : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(30, 32, 44);
    platform::setVerticalSync(true);
    platform::setWindowTitle("Wrecking ball");
    world.init();
    world.setGravity(0, 10);
    world.createBounds(0, 0, 1024, 768);

    for (int row = 0; row < ROWS; ++row) {
      for (int column = 0; column < COLUMNS; ++column) {
        Block block;
        block.shape.setPhysics(1, 0.1f, 0.6f);
        block.shape.setup(world, TOWER_LEFT_PX + BLOCK_PX * (static_cast<float>(column) + 0.5f),
                          FLOOR_Y_PX - BLOCK_PX * (static_cast<float>(row) + 0.5f), BLOCK_PX,
                          BLOCK_PX);
        blocks.push_back(block);
      }
    }
    // Subscribed once the vector holds its blocks for good: each handler keeps its own.
    for (Block& block : blocks) {
      Block* hit = &block;
      block.shape.events().hitEvents.subscribe([hit](const void*, PhysicsHit& args) {
        hit->hardestHit = std::max(hit->hardestHit, args.impulse);
      });
    }

    ball.setPhysics(8, 0.1f, 0.4f);
    ball.setup(world.getWorld(), ANCHOR.x, ANCHOR.y + ROPE_PX, BALL_RADIUS_PX);
    ball.setBullet(true);
    ball.setColor(platform::Color(60, 200, 240));
    ball.setSleepOverlay(false);
    rope.setupRope(world, world.ground(), ball, ANCHOR, {ANCHOR.x, ANCHOR.y + ROPE_PX}, ROPE_PX);
    rope.color = platform::Color(180, 180, 180);
  }

  void update() override { world.update(); }

  void draw() override {
    rope.draw();
    platform::setColor(180, 180, 180);
    platform::circle(ANCHOR.x, ANCHOR.y, 4);
    for (Block& block : blocks) {
      block.shape.color = colourOf(block.hardestHit);
      block.shape.draw();
      outline(block.shape);
    }
    ball.draw();
    platform::setColor(255);
    platform::drawBitmapString("Drag the ball away and let go; Escape quits", 20, 30);
  }

  void mousePressed(int x, int y, int) override { drag.grab(world, at(x, y)); }
  void mouseDragged(int x, int y, int) override { drag.moveTo(at(x, y)); }
  void mouseReleased(int, int, int) override { drag.release(); }
  using platform::BaseApp::mouseReleased;

 private:
  struct Block {
    PhysicsRect shape;
    // Newton-seconds: the largest impulse of one contact in one step.
    float hardestHit = 0;
  };

  // Stone for what a block takes standing in the tower, through to red for a hard blow.
  static platform::Color colourOf(float impulse) {
    const float t = std::clamp((impulse - CALM_HIT) / (RED_HIT - CALM_HIT), 0.0f, 1.0f);
    const auto mix = [t](int from, int to) {
      return static_cast<int>(static_cast<float>(from) + t * static_cast<float>(to - from));
    };
    return {mix(225, 230), mix(215, 30), mix(190, 30)};
  }

  // A dark edge, so that blocks side by side read as blocks.
  static void outline(const PhysicsRect& block) {
    const platform::Vec2f centre = block.getPosition();
    platform::pushMatrix();
    platform::translate(centre.x, centre.y);
    platform::rotate(block.getRotation());
    platform::setColor(90, 80, 70);
    platform::rectOutline(-BLOCK_PX / 2, -BLOCK_PX / 2, BLOCK_PX, BLOCK_PX);
    platform::popMatrix();
  }

  static platform::Vec2f at(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

  static constexpr int COLUMNS = 3, ROWS = 7;
  static constexpr float BLOCK_PX = 40, TOWER_LEFT_PX = 600, FLOOR_Y_PX = 768;
  static constexpr platform::Vec2f ANCHOR{460, 180};
  static constexpr float ROPE_PX = 440, BALL_RADIUS_PX = 32;
  static constexpr float CALM_HIT = 4, RED_HIT = 30;

  // The world goes last: every shape's body and joint belongs to it.
  PhysicsWorld world;
  PhysicsDrag drag;
  std::vector<Block> blocks;
  PhysicsCircle ball;
  PhysicsJoint rope;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<Wrecking>());
}
