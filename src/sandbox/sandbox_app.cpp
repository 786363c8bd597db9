// The sandbox application's frame callbacks and key handling.
#include "sandbox_app.h"

#include "ballpit/physics/restitution.h"
#include "ballpit/platform/app_window.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"
#include "ballpit/platform/random.h"

void SandboxApp::setup() {
  platform::background(0, 0, 0, 255);
  platform::setVerticalSync(true);
  box2d.init();
  box2d.setGravity(0, 10);
  const int height = platform::getHeight();
  const int width = platform::getWidth();
  box2d.createBounds(0, 0, static_cast<float>(width), static_cast<float>(height));
  // After init, which resets the step rate to 60.
  box2d.setFps(30);
}

void SandboxApp::update() { box2d.update(); }

void SandboxApp::draw() {
  // Circles may come and go between frames, so the count is read on every pass.
  for (std::size_t i = 0; i < circles.size(); ++i) circles[i].draw();

  platform::setColor(255);
  const int height = platform::getHeight();
  platform::drawBitmapString(INSTRUCTIONS, 20, static_cast<float>(height - 20));
}

void SandboxApp::windowResized(int, int) {}

void SandboxApp::keyPressed(int) {}

void SandboxApp::keyReleased(int key) {
  switch (key) {
    case platform::KEY_BACKSPACE: removeNewestCircle(); break;
    case platform::KEY_LEFT: box2d.setGravity(-10, 0); break;
    case platform::KEY_UP: box2d.setGravity(0, -10); break;
    case platform::KEY_RIGHT: box2d.setGravity(10, 0); break;
    case platform::KEY_DOWN: box2d.setGravity(0, 10); break;
    default: break;
  }
}

void SandboxApp::mouseMoved(int, int) {}

void SandboxApp::mouseDragged(int, int, int) {}

void SandboxApp::mousePressed(int, int, int) {}

void SandboxApp::mouseReleased(int x, int y, int) {
  if (circles.size() >= MAX_CIRCLES) return;
  addCircle(static_cast<float>(x), static_cast<float>(y), platform::random(1, 5));
}

void SandboxApp::addCircle(float xPx, float yPx, float r) {
  PhysicsCircle circle;
  circle.setPhysics(r, 0.9f, 1);
  // Slow impacts of circles this bouncy would otherwise never end (restitution.h).
  circle.setRestitutionThreshold(RESTITUTION_THRESHOLD_M_PER_S);
  // setup draws the colour from the generator after r, then makes the body at the pointer.
  circle.setup(box2d.getWorld(), xPx, yPx, r * 20);
  circles.push_back(circle);
}

void SandboxApp::removeNewestCircle() {
  if (circles.empty()) return;
  // A circle off the screen must not stay in the world as an invisible obstacle.
  circles.back().destroy();
  circles.pop_back();
}

void SandboxApp::dragEvent(platform::DragInfo) {}

void SandboxApp::gotMessage(platform::Message) {}
