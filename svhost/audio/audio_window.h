// Which frames of an audio layer answer an effect's audio request.
#pragma once

#include <cstdint>
#include <optional>

#include "pf_effect.h"

namespace svhost {

// A run of frames at the requested rate, counted from the audio source's
// first frame. first_frame may be negative (before the source starts).
struct AudioWindow {
  int64_t first_frame = 0;
  int64_t frame_count = 0;
};

// The effect asks for `duration` ticks from `start`, in ticks of 1/`scale`
// seconds of the effect layer's time. Everything is computed in double, left
// to right:
//   p           = (start / scale + effect offset value / its scale
//                  - audio offset value / its scale) × rate
//   first frame = floor(p + 0.5)
//   frame count = floor(duration / scale × rate + 0.5)
// Returns nothing for a request that names no real window: a zero scale, a
// negative duration, or a rate that is not a positive finite number.
std::optional<AudioWindow> MapAudioWindow(A_long start, A_long duration, A_u_long scale,
                                          const A_Time& effect_layer_offset, const A_Time& audio_layer_offset,
                                          double rate);

} // namespace svhost
