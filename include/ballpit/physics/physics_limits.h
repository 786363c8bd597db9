// The range of every kind of value the physics layer hands to Box2D. A value outside it is
// refused, with an Error, before Box2D sees it.
#pragma once

#include <box2d/box2d.h>

/// The smallest size, in metres: Box2D's linear slop, 0.005 m (0.15 px). Box2D asserts that
/// every segment of a chain is longer than it and that a polygon's area is above
/// b2_epsilon (1.2e-7 m²); a box, a polygon or a circle this size has an area some 200 times
/// that, and a polygon's corners lie at least this far from the line through their
/// neighbours, so that Box2D's own hull keeps every one. Below it a circle or a box is too
/// small to collide as a body: Box2D keeps shapes apart only to within this slop.
inline constexpr float SMALLEST_SIZE_M = b2_linearSlop;

/// The largest size, in metres: 10 km (300,000 px), for a radius, a side, a segment and the
/// span of a polygon. Within it a shape's corners, held in single precision about its body's
/// origin, keep a fifth of the linear slop; it also keeps areas, masses and rotational
/// inertias (a size to the fourth power times a density) far inside the float range.
inline constexpr float LARGEST_SIZE_M = 10'000;

/// The farthest a position, anchor, point or target may lie from the origin along either
/// axis, in metres: 10^12 m (3·10^13 px), far beyond any window coordinate. So far out a
/// single-precision coordinate moves in steps of 2^16 m, and the products Box2D forms of such
/// steps (its distance algorithm multiplies cross products of differences, a step to the
/// fourth power) stay far inside the float range; beyond about 10^16 m they overflow.
inline constexpr float LARGEST_COORDINATE_M = 1e12f;

/// The fastest linear speed a call may give a body, in m/s, and the fastest turn, in rad/s.
/// Box2D moves a body by at most 2 m and turns it by at most a quarter turn in a step anyway;
/// these keep the contact solver's impulses (speed times mass) finite before that clamp.
inline constexpr float LARGEST_SPEED_M_PER_S = 100'000;
inline constexpr float LARGEST_TURN_RAD_PER_S = 100'000;

/// The strongest acceleration, in m/s²: of gravity, of a drag's pull, and of a force on the
/// body it acts on (the force over the body's mass). Ten thousand times Earth's gravity; with
/// the longest step, it still leaves every speed Box2D computes far inside the float range.
inline constexpr float LARGEST_ACCELERATION_M_PER_S2 = 100'000;

/// Step rates, in steps per second. At the slowest a step lasts 1,000 s, at the fastest
/// 1 µs; outside them a step's products (speed times step, stiffness times step squared)
/// leave the float range.
inline constexpr float SLOWEST_STEP_RATE = 0.001f;
inline constexpr float FASTEST_STEP_RATE = 1'000'000;

/// Densities, in kg/m², for bodies that move: 0 makes a static body, and Box2D refuses negative
/// ones. At the largest, a body of the largest size still has a finite mass and inertia; below
/// the smallest, the inverse inertia of a body of the smallest size nears the float range.
inline constexpr float SMALLEST_DENSITY_KG_PER_M2 = 0.000'001f;
inline constexpr float LARGEST_DENSITY_KG_PER_M2 = 1'000'000;

/// The largest friction, restitution, gravity scale, damping ratio and damping coefficient.
/// Far above anything physical (friction and restitution are usually up to 1); it keeps their
/// products with speeds and impulses finite.
inline constexpr float LARGEST_COEFFICIENT = 10'000;

/// The largest spring frequency, in Hz, for joints and drags. A spring's stiffness grows with
/// its square; far above any step rate a spring can follow.
inline constexpr float LARGEST_FREQUENCY_HZ = 10'000;

/// A pulley's ratio, lengthA + ratio × lengthB. Box2D asserts a ratio above b2_epsilon; beyond a
/// hundred to one either way, the ratio's square weighs one body's mass ten thousand times the
/// other's in the rope's effective mass, and the solver no longer keeps the rope's length.
inline constexpr float SMALLEST_PULLEY_RATIO = 0.01f;
inline constexpr float LARGEST_PULLEY_RATIO = 100;
