// The sandbox application: one physics world, the circles in it, and the instruction line.
#pragma once

#include <vector>

#include "physics/physics_circle.h"
#include "physics/physics_world.h"
#include "platform/base_app.h"

class SandboxApp : public platform::BaseApp {
 public:
  // Members go in reverse order, so the circles (which leave their bodies alone) are gone
  // before the world frees every body.
  ~SandboxApp() override = default;

  // Black background, vertical sync, and a world with gravity (0, 10) m/s², walls along the
  // window as it is now, and 30 steps per second.
  void setup() override;
  // One world step of 1/30 s.
  void update() override;
  // The circles oldest first, then the white instruction line 20 pixels above the bottom.
  void draw() override;
  void windowResized(int width, int height) override;
  void keyPressed(int key) override;
  // The arrow keys point gravity (10 m/s²) left, up, right or down; backspace deletes the
  // newest circle.
  void keyReleased(int key) override;
  void mouseMoved(int x, int y) override;
  void mouseDragged(int x, int y, int button) override;
  void mousePressed(int x, int y, int button) override;
  using platform::BaseApp::mouseReleased;
  // Any button drops a circle centred on (x, y): r = random(1, 5) gives density r and a
  // radius of 20·r pixels.
  void mouseReleased(int x, int y, int button) override;
  void dragEvent(platform::DragInfo info) override;
  void gotMessage(platform::Message message) override;

  PhysicsWorld box2d;
  // Drawn in this order, oldest first.
  std::vector<PhysicsCircle> circles;

 private:
  // Takes the newest circle and its body out of the world; nothing when there is none.
  void removeNewestCircle();
};
