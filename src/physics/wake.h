// Waking a body without disturbing one that is already awake.
#pragma once

#include <box2d/box2d.h>

/// Wakes `body` if it sleeps. SetAwake(true) would also restart the sleep timer of a body that
/// is awake, and so keep a resting body from ever falling asleep.
inline void wakeIfAsleep(b2Body* body) {
  if (!body->IsAwake()) body->SetAwake(true);
}

/// Wakes both bodies of `joint` that sleep, as `wakeIfAsleep` does.
inline void wakeJointedBodies(b2Joint* joint) {
  wakeIfAsleep(joint->GetBodyA());
  wakeIfAsleep(joint->GetBodyB());
}
