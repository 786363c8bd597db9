// A car with motored wheels on rolling hills four windows wide: the arrow keys drive it, and
// the view follows.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_edge.h>
#include <ballpit/physics/physics_joint.h>
#include <ballpit/physics/physics_polygon.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/platform/app_window.h>
#include <ballpit/platform/base_app.h>
#include <ballpit/platform/graphics.h>
#include <ballpit/platform/key_codes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class HillCar : public platform::BaseApp {
 public:
  void setup() override {
    platform::background(120, 170, 220);
    platform::setVerticalSync(true);
    platform::setWindowTitle("Hill car");
    world.init();
    world.setGravity(0, 10);

    // Walls at both ends keep the car on the hills.
    std::vector<platform::Vec2f> hills{{0, 200}};
    for (float x = 0; x <= GROUND_WIDTH_PX; x += 32) hills.push_back({x, groundY(x)});
    hills.push_back({GROUND_WIDTH_PX, 200});
    ground.setPhysics(0, 0, 0.9f);
    ground.setup(world, hills);
    ground.color = platform::Color(30, 80, 30);

    // The wheels start 2 px above the ground, the chassis on them.
    const float y = groundY(START_X_PX) - WHEEL_RADIUS_PX - 22;
    const std::vector<platform::Vec2f> body{{START_X_PX - 70, y + 10}, {START_X_PX + 70, y + 10},
                                            {START_X_PX + 70, y - 5},  {START_X_PX + 30, y - 30},
                                            {START_X_PX - 40, y - 30}, {START_X_PX - 70, y - 10}};
    chassis.setPhysics(1, 0.1f, 0.5f);
    chassis.setup(world, body);
    chassis.color = platform::Color(220, 30, 60);
    for (const float dx : {-45.0f, 45.0f}) {
      PhysicsCircle wheel;
      wheel.setPhysics(1, 0.1f, 0.9f);
      wheel.setup(world.getWorld(), START_X_PX + dx, y + 20, WHEEL_RADIUS_PX);
      wheels.push_back(wheel);
      PhysicsJoint axle;
      // A vertical suspension, sprung and damped.
      axle.setupWheel(world, chassis, wheel, {START_X_PX + dx, y + 20}, {0, 1}, 4, 0.7f);
      // At speed 0 the motor is a brake: the car stands still on a slope.
      axle.setMotor(0, MOTOR_TORQUE);
      axles.push_back(axle);
    }
  }

  void update() override { world.update(); }

  void draw() override {
    // The camera keeps the car a little left of centre, and the hills' ends at the window's.
    const float carX = chassis.getPosition().x;
    const float cameraX = std::clamp(carX - FOLLOW_PX, 0.0f, GROUND_WIDTH_PX - 1024);
    platform::pushMatrix();
    platform::translate(-cameraX, 0);
    drawMarkers(cameraX);
    // Earth under the ground's line, one quad per segment (each is convex).
    platform::setColor(70, 130, 60);
    for (std::size_t i = 2; i + 1 < ground.points.size(); ++i) {
      const platform::Vec2f a = ground.points[i - 1], b = ground.points[i];
      const std::array<platform::Vec2f, 4> quad{a, b, {b.x, 768}, {a.x, 768}};
      platform::polygon(quad);
    }
    ground.draw();
    chassis.draw();
    for (const PhysicsCircle& wheel : wheels) {
      const platform::Vec2f at = wheel.getPosition();
      platform::pushMatrix();
      platform::translate(at.x, at.y);
      platform::rotate(wheel.getRotation());
      platform::setColor(40, 40, 40);
      platform::circle(0, 0, WHEEL_RADIUS_PX);
      // A hub bar shows the wheel turning.
      platform::setColor(250, 210, 40);
      platform::rect(-WHEEL_RADIUS_PX + 4, -3, 2 * WHEEL_RADIUS_PX - 8, 6);
      platform::popMatrix();
    }
    platform::popMatrix();
    platform::setColor(255);
    platform::drawBitmapString("Right and Left drive the car; Escape quits", 20, 30);
  }

  void keyPressed(int key) override {
    if (key == platform::KEY_RIGHT) drive(DRIVE_SPEED);
    if (key == platform::KEY_LEFT) drive(-DRIVE_SPEED);
  }
  void keyReleased(int key) override {
    if (key == platform::KEY_RIGHT || key == platform::KEY_LEFT) drive(0);
  }

 private:
  // Degrees per second, clockwise on the screen: forwards, to the right.
  void drive(float speed) {
    for (PhysicsJoint& axle : axles) axle.setMotorSpeed(speed);
  }

  // A post every 256 px, numbered, so that the ground is seen to pass.
  void drawMarkers(float cameraX) const {
    for (float x = 256; x < GROUND_WIDTH_PX; x += 256) {
      if (x < cameraX - 50 || x > cameraX + 1074) continue;
      const float top = groundY(x) - 70;
      platform::setColor(255, 150, 0);
      platform::rect(x - 3, top, 6, 70);
      platform::drawBitmapString(std::to_string(static_cast<int>(x / 256)), x - 4, top - 6);
    }
  }

  // Flat where the car starts, rolling from there on.
  static float groundY(float x) {
    const float hilliness = std::clamp((x - 500) / 400, 0.0f, 1.0f);
    return 620 - hilliness * (50 * std::sin((x - 500) / 260) + 25 * std::sin((x - 500) / 110));
  }

  static constexpr float GROUND_WIDTH_PX = 4096, START_X_PX = 150, FOLLOW_PX = 400;
  static constexpr float WHEEL_RADIUS_PX = 22;
  static constexpr float DRIVE_SPEED = 900, MOTOR_TORQUE = 60;

  // The world goes last: every shape's body and joint belongs to it.
  PhysicsWorld world;
  PhysicsEdge ground;
  PhysicsPolygon chassis;
  std::vector<PhysicsCircle> wheels;
  std::vector<PhysicsJoint> axles;
};

int main() {
  platform::AppWindow window;
  platform::setupOpenGL(window, 1024, 768, 0);
  platform::runApp(std::make_unique<HillCar>());
}
