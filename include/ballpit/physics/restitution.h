// When an impact is too slow to bounce.
#pragma once

/// Impacts slower than this, in m/s, do not bounce: Box2D resolves them as inelastic.
///
/// Box2D's own threshold, 1 m/s, is sized for steps of 1/60 s. Each step of length dt adds
/// up to g·dt of speed before a contact is solved, so a bounce of restitution e can feed
/// itself at about e·g·dt / (1 − e): 3 m/s at this layer's steps of 1/30 s, gravity of
/// 10 m/s² and the sandbox's e = 0.9. Below that threshold a circle resting on a wall kept
/// bouncing for ever and never slept. Measured over 13,316 scenes (a circle of every factor
/// from 1 to 5, in quarters, dropped onto each wall from every height in steps of 4 px, and
/// small piles), each simulated for two minutes: at 3.25 m/s 73 scenes never came to rest,
/// from 3.5 m/s on none did. This value leaves a margin above that. Every faster impact
/// bounces exactly as before.
///
/// The walls and every shape use it for the fixtures they make; Box2D takes the smaller of
/// two touching fixtures' thresholds.
inline constexpr float RESTITUTION_THRESHOLD_M_PER_S = 4.0f;
