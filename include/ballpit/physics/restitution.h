// When an impact is too slow to bounce.
#pragma once

/// Impacts slower than this, in m/s, do not bounce: Box2D resolves them as inelastic.
///
/// Box2D's own threshold, 1 m/s, is sized for steps of 1/60 s. Each step of length dt adds
/// up to g·dt of speed before a contact is solved, so a bounce of restitution e can feed
/// itself at about e·g·dt / (1 − e): 3 m/s at this layer's steps of 1/30 s, gravity of
/// 10 m/s² and the sandbox's e = 0.9. Below that a circle resting on a wall kept bouncing for
/// ever and never slept. In a light circle wedged under a heavy one the solver itself keeps
/// them rattling, faster still.
///
/// Measured (each scene simulated for two minutes, and counted when some circle never slept):
/// of 13,208 lone circles, of every factor from 1 to 5 in quarters dropped onto each wall
/// from every height in steps of 4 px, 73 never rest at 3 m/s and none from 3.5 m/s on; of
/// 43,304 stacks (every pair of factors in quarters from 1 to 100 px, and 4,000 random stacks
/// of three), 150 never rest at 4 m/s, 24 at 5, 8 at 6 and 1 at 8. This value stops every
/// lone circle with a wide margin and all but about one stack in 5,000; the rest are the
/// solver's own rattle, which no threshold that still lets circles bounce removes. Every
/// faster impact bounces exactly as before.
///
/// The walls use it for their fixtures, and the sandbox for its circles; other shapes keep
/// Box2D's 1 m/s unless they are given it (PhysicsShape::setRestitutionThreshold). Box2D takes
/// the smaller of two touching fixtures' thresholds.
inline constexpr float RESTITUTION_THRESHOLD_M_PER_S = 6.0f;
