// The expressions' noise: smooth gradient noise, the same for the same
// point on every run (pure computation; the engines' natives call it).
#pragma once

#include <cstdint>

namespace svhost::expr {

// The seed of noise(x, y, z): one field for every expression.
constexpr uint64_t kNoiseSeed = 0x5EEDull;

// Gradient noise in three dimensions: 0 at every lattice point, smooth,
// spanning -1..1.
double Noise3(uint64_t seed, double x, double y, double z);

// The noise wiggle draws for one dimension and octave (`draw`) at `x`:
// seeded by the stream, the layer's index and seedRandom's seed. Gradient
// noise is 0 at whole numbers; each seed shifts the noise by its own fraction
// of a period, so that wiggles of one frequency do not all come to rest together.
double WiggleNoise(uint64_t stream_id, int layer_index, double seed, int draw, double x);

} // namespace svhost::expr
