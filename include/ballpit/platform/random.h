// Uniform random floats from the C library's generator, so that a seed replays a run.
#pragma once

namespace platform {

/// A float from 0 to `max` (or `max` to 0 for a negative max), by the arithmetic of the
/// two-bound form below.
float random(float max);

/// `low` when the bounds are equal. Otherwise, with base the smaller bound and range their
/// difference: base + (float(rand()) * range) / 2^31, the division and sum in double precision,
/// rounded to float. One rand() value per call.
float random(float low, float high);

/// The arithmetic of random(low, high) for one value `sample` of rand() (0 to 2^31 - 1).
float randomFromSample(float low, float high, int sample);

/// Seeds rand() with the seconds of the time of day XOR its microseconds XOR the process id.
void seedRandom();
void seedRandom(unsigned seed);

}  // namespace platform
