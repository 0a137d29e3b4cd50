#include "noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "random.h"

namespace svhost::expr {

namespace {

// A gradient in [-1, 1] at an integer lattice point, from a seed.
double Gradient(uint64_t seed, int64_t x, int64_t y, int64_t z, int axis) {
  const uint64_t h = Mix(seed ^ Mix(uint64_t(x) * 0x9E3779B97F4A7C15ull ^ Mix(uint64_t(y) + 0x632BE59BD9B4E019ull) ^
                                    Mix(uint64_t(z) * 0xD6E8FEB86659FD93ull + uint64_t(axis))));
  return double(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The scale that makes the three-dimensional noise span -1..1: its raw
// values reach about +-0.7 (measured over thousands of points); beyond 1 is
// clamped, which is rare.
constexpr double kNoise3Scale = 1.5;

// Gradient noise in one dimension: 0 at whole numbers, within [-1, 1] (twice
// the interpolation of two gradients in [-1, 1], which stays within 1/2).
double Noise1(uint64_t seed, double x) {
  const double fx = std::floor(x), dx = x - fx;
  const double a = Gradient(seed, int64_t(fx), 0, 0, 0) * dx, b = Gradient(seed, int64_t(fx) + 1, 0, 0, 0) * (dx - 1);
  return std::clamp(2.0 * (a + (b - a) * Fade(dx)), -1.0, 1.0);
}

} // namespace

// Gradient noise in three dimensions: 0 at every lattice point, smooth, and
// within [-1, 1] (each gradient component is within [-1, 1], the fractional
// offsets are at most 1; the result is scaled to span -1..1 and clamped).
double Noise3(uint64_t seed, double x, double y, double z) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const double dx = x - fx, dy = y - fy, dz = z - fz;
  double acc[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const int64_t cx = int64_t(fx) + i, cy = int64_t(fy) + j, cz = int64_t(fz) + k;
        acc[i][j][k] = Gradient(seed, cx, cy, cz, 0) * (dx - i) + Gradient(seed, cx, cy, cz, 1) * (dy - j) +
                       Gradient(seed, cx, cy, cz, 2) * (dz - k);
      }
  const double u = Fade(dx), v = Fade(dy), w = Fade(dz);
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  const double r = lerp(lerp(lerp(acc[0][0][0], acc[1][0][0], u), lerp(acc[0][1][0], acc[1][1][0], u), v),
                        lerp(lerp(acc[0][0][1], acc[1][0][1], u), lerp(acc[0][1][1], acc[1][1][1], u), v), w);
  return std::clamp(r * kNoise3Scale, -1.0, 1.0);
}

double WiggleNoise(uint64_t stream_id, int layer_index, double seed, int draw, double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  const uint64_t s = Mix(Mix(Mix(stream_id ^ uint64_t(layer_index)) ^ bits) + uint64_t(draw));
  const double phase = double(Mix(s ^ 0x5AFEull) >> 11) * (1.0 / 9007199254740992.0);
  return Noise1(s, x + phase);
}

} // namespace svhost::expr
