// The sound of a composition as a video file carries it: every layer whose
// audio switch is on and whose source has sound, each starting at its
// offset, resampled to the file's rate, summed and clipped to 16 bits;
// silence where none plays. Read forward in blocks, so that memory stays a
// block whatever the length.
#pragma once

#include <cstdint>
#include <vector>

#include "project/model.h"

namespace svhost {

class AudioSource;

class CompSound {
 public:
  // The sound from composition time `from` on, at `rate` frames a second.
  // A layer's first frame is its source's frame floor((from − offset) ×
  // rate + 0.5), with both times in seconds (as the host maps audio windows).
  CompSound(const Comp& comp, const A_Time& from, int rate);

  // Whether any layer plays (a composition without one gets no sound track).
  bool Audible() const { return !voices_.empty(); }

  // The next `frames` frames as interleaved signed 16-bit stereo, left
  // first, into `out` (2 × frames samples). Throws AudioError when a source
  // turns out damaged.
  void Read(int64_t frames, int16_t* out);

 private:
  struct Voice {
    AudioSource* source;
    int64_t next; // the source's next frame at `rate_`
  };
  std::vector<Voice> voices_;
  std::vector<int16_t> block_;
  int rate_;
};

} // namespace svhost
