// The physics layer without a window, built with nothing but pkg-config's flags: a circle
// dropped onto a floor comes to rest on it.
#include <ballpit/physics/physics_circle.h>
#include <ballpit/physics/physics_world.h>
#include <ballpit/version.h>

#include <cstdio>

int main() {
  PhysicsWorld world;
  world.init();
  world.setGravity(0, 10);
  world.createBounds(0, 0, 400, 300);

  PhysicsCircle circle;
  circle.setPhysics(1, 0, 1);
  circle.setup(world.getWorld(), 200, 100, 20);
  for (int step = 0; step < 600 && !circle.isSleeping(); ++step) world.update();

  // Resting on the floor at y = 300, its centre is one radius above it.
  std::printf("ballpit %s: circle at rest %s, y = %.0f\n", BALLPIT_VERSION,
              circle.isSleeping() ? "yes" : "no", circle.getPosition().y);
  return 0;
}
