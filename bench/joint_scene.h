// A world with every kind of joint over 500 awake boxes in contact, made twice: through the
// physics layer and with Box2D's own calls, body for body and joint for joint, so that the two
// step bit for bit alike.
#pragma once

#include <vector>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"

namespace bench {

/// The step of both worlds.
inline constexpr float JOINT_SCENE_STEP_S = 1.0f / 30;  // as PhysicsWorld steps at 30 fps

/// The scene as a toy builds it: a floor, 500 boxes in ten rows, and above them a rod, a rope,
/// a motored arm on a limited pin with a weight welded to it, a motored slider on a limited
/// axis carrying a motored wheel, and two boxes over a pulley. Sleeping is off, so that every
/// contact is solved in every step.
struct LayerJointScene {
  LayerJointScene();
  void step() { world.update(); }

  PhysicsWorld world;
  PhysicsEdge floor;
  std::vector<PhysicsRect> boxes;
  std::vector<PhysicsCircle> balls;
  std::vector<PhysicsRect> parts;
  std::vector<PhysicsJoint> joints;
};

/// The same scene through b2World's calls alone.
struct BareJointScene {
  BareJointScene();
  void step() { world.Step(JOINT_SCENE_STEP_S, 40, 20); }

  b2World world;
};

/// Contacts whose shapes touch, in `world`.
int touchingContacts(b2World& world);

}  // namespace bench
