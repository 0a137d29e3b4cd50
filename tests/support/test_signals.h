// Deterministic 16-bit stereo test signals (interleaved, left first).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace svtest {

using StereoSamples = std::vector<int16_t>; // 2 * frames entries

// A small fixed pseudo-random generator, the same on every platform.
class XorShift {
 public:
  explicit XorShift(uint64_t seed) : state_(seed ? seed : 1) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

 private:
  uint64_t state_;
};

// Full-range white noise, independent in each channel.
inline StereoSamples Noise(size_t frames, uint64_t seed) {
  XorShift rng(seed);
  StereoSamples s(2 * frames);
  for (auto& v : s) v = static_cast<int16_t>(rng.Next() >> 48);
  return s;
}

// A sine of `leftHz` on the left and `rightHz` on the right at 44.1 kHz,
// amplitude `amplitude` (rounded to the nearest integer sample).
inline StereoSamples Tones(size_t frames, double leftHz, double rightHz, double amplitude) {
  StereoSamples s(2 * frames);
  const double step = 2.0 * 3.14159265358979323846 / 44100.0;
  for (size_t j = 0; j < frames; ++j) {
    s[2 * j] = static_cast<int16_t>(std::lround(amplitude * std::sin(step * leftHz * j)));
    s[2 * j + 1] = static_cast<int16_t>(std::lround(amplitude * std::sin(step * rightHz * j)));
  }
  return s;
}

inline StereoSamples Silence(size_t frames) { return StereoSamples(2 * frames, 0); }

} // namespace svtest
