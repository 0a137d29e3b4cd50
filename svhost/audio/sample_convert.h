// Sample conversions shared by the decoder and the signal writer.
#pragma once

#include <cmath>
#include <cstdint>

namespace svhost {

// A normalised sample (full scale is 1.0) as signed 16 bits: x × 32768,
// rounded to nearest with halves away from zero, clipped to -32768..32767.
// Integer sources of 16 bits or fewer, read normalised (divided by a power
// of two), come back exactly. NaN becomes silence.
inline int16_t SampleToInt16(double x) {
  if (std::isnan(x)) return 0;
  const double v = x * 32768.0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(std::round(v));
}

// The same at 24 bits, held in an int32_t: x × 8388608, rounded to nearest
// with halves away from zero, clipped to -8388608..8388607. Integer sources
// of 24 bits or fewer come back exactly.
inline int32_t SampleToInt24(double x) {
  if (std::isnan(x)) return 0;
  const double v = x * 8388608.0;
  if (v >= 8388607.0) return 8388607;
  if (v <= -8388608.0) return -8388608;
  return static_cast<int32_t>(std::round(v));
}

// A 24-bit sample as 16 bits: the nearest, halves away from zero, clipped
// (as SampleToInt16 rounds). A 16-bit sample shifted up comes back exactly;
// a value past 24 bits counts as full scale.
inline int16_t Int24ToInt16(int32_t v) {
  v = v < -8388608 ? -8388608 : v > 8388607 ? 8388607 : v;
  const int32_t magnitude = (v < 0 ? -v : v) + 128;
  const int32_t rounded = v < 0 ? -(magnitude >> 8) : magnitude >> 8;
  return static_cast<int16_t>(rounded > 32767 ? 32767 : rounded);
}

// The stereo pair of one frame of `channels` samples: a mono frame goes to
// both sides; of more than two channels the first two are kept (left and
// right in every usual channel layout).
template <typename Sample, typename Out>
inline void FrameToStereo(const Sample* frame, int channels, Out* stereo) {
  stereo[0] = frame[0];
  stereo[1] = channels > 1 ? frame[1] : frame[0];
}

} // namespace svhost
