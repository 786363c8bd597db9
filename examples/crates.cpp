// Textured crates in a pyramid and balls with faces, under a camera: the mouse wheel zooms
// about the pointer, a drag pans, a click drops a ball. Crates knocked well away score.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_edge.h>
#include <ballpit/physics/physics_rect.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/camera.h>
#include <ballpit/platform/graphics.h>
#include <ballpit/platform/image.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Where the pictures are: beside the sources on the desktop, packaged with the page on the web.
#ifndef CRATES_PICTURES
#define CRATES_PICTURES "."
#endif

// Builds a walled floor and a pyramid of fifteen crates, then steps the world and recounts the
// score from the crates' distances to their starting places. Scene drawing happens between the
// camera's begin and end, and the text after it in window coordinates. The press, drag and release
// handlers share pressedAt and lastAt: a drag moves the camera, and the release decides from the
// distance to the press whether a ball is dropped.
class Crates : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(40, 60, 90);
    platform::setVerticalSync(true);
    platform::setWindowTitle("Crates");
    crateImage = platform::Image::load(std::string(CRATES_PICTURES) + "/crate.png");
    faceImage = platform::Image::load(std::string(CRATES_PICTURES) + "/face.png");
    camera.target = camera.anchor = {512, 384};

    world.init();
    world.setGravity(0, 10);
    // An open line shaped like a wide U: a wall down from 300 to 700 at each end and a floor far
    // wider than the 1024 px window.
    const std::vector<platform::Vec2f> ground{{-1000, 300}, {-1000, 700}, {2024, 700}, {2024, 300}};
    floor.setPhysics(0, 0, 0.8f);
    floor.setup(world, ground);
    floor.color = platform::Color(200, 220, 240);

    // A pyramid of crates on the floor, five at the bottom.
    for (int row = 0; row < 5; ++row) {
      for (int i = 0; i < 5 - row; ++i) {
        PhysicsRect crate;
        crate.setPhysics(1, 0.1f, 0.7f);
        // Centres each row on x = 512: row 0 runs from 384 to 640, row 1 from 416 to 608, and row
        // 4 is one crate at 512. The 2.0f keeps the half-crate shift of odd rows, which integer
        // division would drop.
        crate.setup(world, 512 + CRATE_PX * (static_cast<float>(i) - (4 - row) / 2.0f),
                    700 - CRATE_PX / 2 - CRATE_PX * static_cast<float>(row), CRATE_PX, CRATE_PX);
        crate.setImage(crateImage);
        crate.setSleepOverlay(false);
        crates.push_back({crate, crate.getPosition()});
      }
    }
  }

  void update() override {
    world.update();
    // Counted afresh after each step, so a crate that comes back within one crate's width of its
    // start no longer scores.
    score = 0;
    for (const Crate& crate : crates) {
      const platform::Vec2f moved = crate.shape.getPosition() - crate.start;
      if (std::hypot(moved.x, moved.y) > CRATE_PX) ++score;
    }
  }

  void draw() override {
    camera.begin();
    floor.draw();
    for (Crate& crate : crates) crate.shape.draw();
    for (PhysicsCircle& ball : balls) ball.draw();
    camera.end();

    const std::string text = "SCORE " + std::to_string(score);
    platform::setColor(255);
    platform::drawBitmapString("Click drops a ball; drag pans; the wheel zooms; Escape quits", 20,
                               30);
    platform::drawText(text, (1024 - platform::measureText(text, 3).x) / 2, 90, 3);
  }

  void mouseScrolled(int x, int y, float, float notches) override {
    // Powers make notches cancel out: one notch scales by 1.25, the opposite one by 0.8.
    camera.zoomAbout(at(x, y), std::pow(1.25f, notches));
  }
  void mousePressed(int x, int y, int) override { pressedAt = lastAt = at(x, y); }
  void mouseDragged(int x, int y, int) override {
    camera.pan(at(x, y) - lastAt);
    // Without this the next drag event would apply the movement so far a second time.
    lastAt = at(x, y);
  }
  void mouseReleased(int x, int y, int) override {
    const platform::Vec2f moved = at(x, y) - pressedAt;
    // Measures press to release in a straight line, in window pixels, so a slightly shaky click
    // still counts as one at any zoom.
    if (std::hypot(moved.x, moved.y) > 4) return;  // that was a pan
    // The ball needs world coordinates, while the test above works in the window's.
    const platform::Vec2f where = camera.screenToWorld(at(x, y));
    PhysicsCircle ball;
    ball.setPhysics(3, 0.4f, 0.5f);
    ball.setup(world.getWorld(), where.x, where.y, BALL_RADIUS_PX);
    ball.setImage(faceImage);
    ball.setSleepOverlay(false);
    balls.push_back(ball);
  }
  using platform::BaseApp::mouseReleased;

 private:
  struct Crate {
    PhysicsRect shape;
    platform::Vec2f start;
  };

  static platform::Vec2f at(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

  static constexpr float CRATE_PX = 64, BALL_RADIUS_PX = 28;

  platform::Image crateImage;
  platform::Image faceImage;
  platform::Camera2D camera;
  platform::Vec2f pressedAt, lastAt;
  int score = 0;
  // The world goes last: every shape's body belongs to it.
  PhysicsWorld world;
  PhysicsEdge floor;
  std::vector<Crate> crates;
  std::vector<PhysicsCircle> balls;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<Crates>());
}
