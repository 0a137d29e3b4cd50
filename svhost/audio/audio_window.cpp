#include "audio/audio_window.h"

#include <cmath>

namespace svhost {

std::optional<AudioWindow> MapAudioWindow(A_long start, A_long duration, A_u_long scale,
                                          const A_Time& effect_layer_offset, const A_Time& audio_layer_offset,
                                          double rate) {
  if (scale == 0 || effect_layer_offset.scale == 0 || audio_layer_offset.scale == 0) return {};
  if (duration < 0 || !std::isfinite(rate) || !(rate > 0.0)) return {};

  const double p = (static_cast<double>(start) / static_cast<double>(scale) +
                    static_cast<double>(effect_layer_offset.value) / static_cast<double>(effect_layer_offset.scale) -
                    static_cast<double>(audio_layer_offset.value) / static_cast<double>(audio_layer_offset.scale)) *
                   rate;
  const double count = std::floor(static_cast<double>(duration) / static_cast<double>(scale) * rate + 0.5);

  // With 32-bit times the values stay far inside int64 for any sane rate; a
  // huge rate must not turn the conversion into undefined behaviour.
  constexpr double kLimit = 4.0e18;
  const double first = std::floor(p + 0.5);
  if (!(std::fabs(first) < kLimit) || !(count < kLimit)) return {};
  return AudioWindow{static_cast<int64_t>(first), static_cast<int64_t>(count)};
}

} // namespace svhost
