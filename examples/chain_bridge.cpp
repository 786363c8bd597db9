// A bridge of planks pinned to each other and to two posts. Click to drop a ball on it.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_joint.h>
#include <ballpit/physics/physics_rect.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/graphics.h>

#include <memory>
#include <vector>

class ChainBridge : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(20, 24, 32);
    platform::setVerticalSync(true);
    platform::setWindowTitle("Chain bridge");
    world.init();
    world.setGravity(0, 10);
    world.createBounds(0, 0, WIDTH_PX, HEIGHT_PX);

    // Two static posts, their tops level with the deck.
    for (const float x : {LEFT_PX, RIGHT_PX}) {
      PhysicsRect post;
      post.setup(world, x, DECK_Y_PX + POST_HEIGHT_PX / 2, POST_WIDTH_PX, POST_HEIGHT_PX);
      post.color = platform::Color(110, 110, 130);
      posts.push_back(post);
    }
    // Planks between the posts' inner edges, each pinned to the one before at its left end.
    const float start = LEFT_PX + POST_WIDTH_PX / 2;
    const float plankPx = (RIGHT_PX - POST_WIDTH_PX / 2 - start) / PLANKS;
    const PhysicsShape* before = &posts.front();
    planks.reserve(PLANKS);
    for (int i = 0; i < PLANKS; ++i) {
      PhysicsRect plank;
      plank.setPhysics(2, 0.1f, 0.8f);
      plank.setup(world, start + (static_cast<float>(i) + 0.5f) * plankPx, DECK_Y_PX, plankPx,
                  PLANK_HEIGHT_PX);
      plank.color = platform::Color(190, 140, 80);
      planks.push_back(plank);
      pin(*before, planks.back(), start + static_cast<float>(i) * plankPx);
      before = &planks.back();
    }
    pin(*before, posts.back(), start + PLANKS * plankPx);
  }

  void update() override { world.update(); }

  void draw() override {
    for (PhysicsRect& post : posts) post.draw();
    for (PhysicsRect& plank : planks) plank.draw();
    // A pin holds its two anchors together: a dot shows where.
    platform::setColor(230, 230, 230);
    for (const PhysicsJoint& pin : pins) {
      const platform::Vec2f at = pin.getAnchorA();
      platform::circle(at.x, at.y, 3);
    }
    for (PhysicsCircle& ball : balls) ball.draw();
    platform::setColor(255);
    platform::drawBitmapString("Click to drop a ball on the bridge; Escape quits", 20, 30);
  }

  void mouseReleased(int x, int y, int) override {
    PhysicsCircle ball;
    ball.setPhysics(1, 0.3f, 0.5f);
    ball.setup(world.getWorld(), static_cast<float>(x), static_cast<float>(y), BALL_RADIUS_PX);
    balls.push_back(ball);
  }
  using platform::BaseApp::mouseReleased;

 private:
  void pin(const PhysicsShape& a, const PhysicsShape& b, float xPx) {
    PhysicsJoint joint;
    joint.setupRevolute(world, a, b, {xPx, DECK_Y_PX});
    pins.push_back(joint);
  }

  static constexpr float WIDTH_PX = 1024, HEIGHT_PX = 768;
  static constexpr float LEFT_PX = 150, RIGHT_PX = 874, DECK_Y_PX = 420;
  static constexpr float POST_WIDTH_PX = 40, POST_HEIGHT_PX = 348;
  static constexpr float PLANK_HEIGHT_PX = 14, BALL_RADIUS_PX = 18;
  static constexpr int PLANKS = 14;

  // The world goes last: every shape's body and joint belongs to it.
  PhysicsWorld world;
  std::vector<PhysicsRect> posts, planks;
  std::vector<PhysicsJoint> pins;
  std::vector<PhysicsCircle> balls;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<ChainBridge>());
}
