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

// The stereo pair of one frame of `channels` samples: a mono frame goes to
// both sides; of more than two channels the first two are kept (left and
// right in every usual channel layout).
template <typename Sample, typename Out>
inline void FrameToStereo(const Sample* frame, int channels, Out* stereo) {
  stereo[0] = frame[0];
  stereo[1] = channels > 1 ? frame[1] : frame[0];
}

} // namespace svhost
