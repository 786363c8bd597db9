// The sandbox application: one physics world, the circles in it, and the instruction line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/base_app.h"

class SandboxApp : public platform::BaseApp {
 public:
  /// Members go in reverse order, so the circles (which leave their bodies alone) are gone
  /// before the world frees every body.
  ~SandboxApp() override = default;

  /// Black background, vertical sync, and a world with gravity (0, 10) m/s², walls along the
  /// window as it is now, and 30 steps per second.
  void setup() override;
  /// One world step of 1/30 s.
  void update() override;
  /// The circles oldest first, then the white instruction line 20 pixels above the bottom.
  void draw() override;
  void windowResized(int width, int height) override;
  void keyPressed(int key) override;
  /// The arrow keys point gravity (10 m/s²) left, up, right or down; backspace deletes the
  /// newest circle.
  void keyReleased(int key) override;
  void mouseMoved(int x, int y) override;
  void mouseDragged(int x, int y, int button) override;
  void mousePressed(int x, int y, int button) override;
  using platform::BaseApp::mouseReleased;
  /// Any button drops a circle centred on (x, y): r = random(1, 5), then addCircle. With
  /// MAX_CIRCLES circles in the world it does nothing at all.
  void mouseReleased(int x, int y, int button) override;
  void dragEvent(platform::DragInfo info) override;
  void gotMessage(platform::Message message) override;

  /// The most circles the world holds. The window holds about 60 at rest; every one beyond
  /// is pressed into the others, and when a flood of clicks drops them all at one point the
  /// step's cost grows with the square of their number. With 100 dropped together at one
  /// point the median frame still fits in a 60 Hz refresh (bench/flood_bench.cpp; 120 already
  /// do not), so no burst of input can stall the program or grow its memory without bound.
  /// Releases beyond it are dropped quietly and draw no random numbers.
  static constexpr std::size_t MAX_CIRCLES = 100;

  /// The instruction line that draw writes.
  static constexpr std::string_view INSTRUCTIONS =
      "Press arrow keys to change gravity direction, click to add circles, press backspace to "
      "delete";

  /// Appends a circle of factor r centred on (xPx, yPx): density r, bounce 0.9, friction 1 and
  /// a radius of 20·r pixels, its colour drawn from the random generator. No limit applies.
  void addCircle(float xPx, float yPx, float r);

  PhysicsWorld box2d;
  /// Drawn in this order, oldest first.
  std::vector<PhysicsCircle> circles;

 private:
  /// Takes the newest circle and its body out of the world; nothing when there is none.
  void removeNewestCircle();
};
