// Test and demo signals: tones, noise, clicks, silence, sweeps and a short
// music-like loop. A generator is a pure function of the frame index, so any
// block of a signal can be rendered on its own and a frame always has the
// same value, whatever block it falls in; long files are written block by
// block in constant memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace svhost::synth {

struct Format {
  int rate = 44100;
  int channels = 2;
};

class Generator {
 public:
  virtual ~Generator() = default;
  // Writes frames [first_frame, first_frame + frame_count) into `out`,
  // interleaved, format.channels samples a frame, full scale 1.0.
  virtual void Render(int64_t first_frame, int64_t frame_count, const Format& format, float* out) const = 0;
};

// A sine of `frequency` Hz and peak `amplitude`, phase 0 at frame 0, the
// same in every channel.
std::unique_ptr<Generator> Tone(double frequency, double amplitude);
// Uniform white noise in [-amplitude, amplitude): each sample a hash of the
// seed, the frame and the channel, so channels are independent.
std::unique_ptr<Generator> Noise(uint64_t seed, double amplitude);
// One-sample clicks of `amplitude` at frame 0 and every `interval` seconds
// (rounded to whole frames, at least one), silence between.
std::unique_ptr<Generator> Clicks(double interval_seconds, double amplitude);
std::unique_ptr<Generator> Silence();
// A sine whose frequency rises exponentially from `from_hz` to `to_hz` over
// `period_seconds`, then starts again.
std::unique_ptr<Generator> Sweep(double from_hz, double to_hz, double period_seconds, double amplitude);
// Two bars of 4/4 at `bpm`, repeated exactly every 8 beats (rounded to
// whole frames): a kick drum on every beat, a snare on beats 2 and 4 of each
// bar, a hi-hat on the off-beats and a bass line in eighth notes; the hi-hat
// leans right and the bass left, the snare sits in the middle, mono
// is the mix of both sides and channels past two carry it too. Peaks stay
// below `amplitude`.
std::unique_ptr<Generator> MusicLoop(double bpm, double amplitude);

// The first `frames` frames of a signal, in memory.
std::vector<float> RenderFrames(const Generator& generator, const Format& format, int64_t frames);

} // namespace svhost::synth
