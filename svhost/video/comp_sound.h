// The sound of a composition as a video file carries it: every layer whose
// audio switch is on (when the sound is made, so a switch set by an earlier
// action counts) and whose source has sound, each starting at its offset,
// resampled to the file's rate, taken at 24 bits (a 16-bit source's samples
// exactly), summed exactly and clipped to 24 bits; silence where none plays.
// A file that keeps only 16 bits rounds the sum (VideoEncoder). Read forward in blocks, so that memory stays a
// block whatever the length. Samples the sum takes past full scale are
// counted, with where they fall, for the run to report.
#pragma once

#include <cstdint>
#include <vector>

#include "project/model.h"

namespace svhost {

class AudioSource;

// Where a mix went past full scale: how many samples (of either side) were
// clipped, and the first and last sound frame (counted from the start of
// what was read) that held one.
struct Clipping {
  int64_t samples = 0;
  int64_t firstFrame = -1, lastFrame = -1;
};

class CompSound {
 public:
  // The sound from composition time `from` (seconds) on, at `rate` frames a
  // second.
  // A layer's first frame is its source's frame floor((from − offset) ×
  // rate + 0.5), with both times in seconds (as the host maps audio
  // windows): an offset between frames of the composition is kept.
  CompSound(const Comp& comp, double from, int rate);

  // Whether any layer plays (a composition without one gets no sound track).
  bool Audible() const { return !voices_.empty(); }
  // Whether a layer that plays has samples deeper than 16 bits, which a
  // file of 24-bit sound keeps.
  bool Deep() const;

  // The next `frames` frames as interleaved signed 24-bit stereo in
  // int32_t (full scale 2^23), left first, into `out` (2 × frames samples).
  // The layers' samples are summed in 64 bits and only the sum is clipped.
  // Throws AudioError when a source turns out damaged.
  void Read(int64_t frames, int32_t* out);

  // The frames read so far and where their sum clipped.
  int64_t FramesRead() const { return read_; }
  const Clipping& clipping() const { return clipping_; }

 private:
  struct Voice {
    AudioSource* source;
    int64_t next; // the source's next frame at `rate_`
  };
  std::vector<Voice> voices_;
  std::vector<int32_t> block_;
  std::vector<int64_t> sum_;
  int rate_;
  int64_t read_ = 0;
  Clipping clipping_;
};

} // namespace svhost
