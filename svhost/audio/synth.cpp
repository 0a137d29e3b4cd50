/*
 * Signal generators that compute each sample from its frame index and the format alone. Because of
 * this, Render can start at any first_frame, and a file rendered block by block matches one
 * rendered in a single call. MonoGenerator turns one per-frame Sample into the same value on every
 * channel; tone, clicks, silence and sweep use it. Noise and music override Render so their
 * channels can differ. Their randomness comes from hashing positions with Mix64 rather than from a
 * running random state, so the same seed always gives the same samples.
 */
#include "audio/synth.h"

#include <algorithm>
#include <cmath>

namespace svhost::synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A generator whose frames are the same in every channel.
class MonoGenerator : public Generator {
 public:
  // The output is interleaved: frame i fills out[i × channels] up to out[(i + 1) × channels − 1],
  // every slot with the same value.
  void Render(int64_t first_frame, int64_t frame_count, const Format& format, float* out) const override {
    for (int64_t i = 0; i < frame_count; ++i) {
      const float v = static_cast<float>(Sample(first_frame + i, format.rate));
      std::fill(out + i * format.channels, out + (i + 1) * format.channels, v);
    }
  }

 protected:
  virtual double Sample(int64_t frame, int rate) const = 0;
};

// The fractional part of cycles, for phases that stay precise far into a
// long file.
double Fraction(double cycles) { return cycles - std::floor(cycles); }

// A 64-bit hash: inputs that differ by one give unrelated outputs, so noise can be read at any
// frame without generating the frames before it.
uint64_t Mix64(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A value in [-1, 1) from a hash, on a grid of 2^-52.
double UnitNoise(uint64_t hash) { return static_cast<double>(hash >> 12) * (1.0 / 2251799813685248.0) - 1.0; }

class ToneGenerator : public MonoGenerator {
 public:
  ToneGenerator(double frequency, double amplitude) : frequency_(frequency), amplitude_(amplitude) {}

 private:
  double Sample(int64_t frame, int rate) const override {
    // Reducing the phase to a fraction of a cycle keeps the argument to sin small. At 440 Hz and
    // 44100 Hz, frame 44100 is 440.0 cycles, so sin gets 0 rather than a large angle that has lost
    // precision.
    return amplitude_ * std::sin(kTwoPi * Fraction(frequency_ * frame / rate));
  }
  double frequency_, amplitude_;
};

class NoiseGenerator : public Generator {
 public:
  // The seed is hashed once, which spreads small seeds over all 64 bits before they are XORed with
  // positions.
  NoiseGenerator(uint64_t seed, double amplitude) : seed_(Mix64(seed)), amplitude_(amplitude) {}
  void Render(int64_t first_frame, int64_t frame_count, const Format& format, float* out) const override {
    for (int64_t i = 0; i < frame_count; ++i)
      for (int c = 0; c < format.channels; ++c) {
        // Each frame owns 64 hash positions, one per channel, so each of up to 64 channels gets
        // its own noise. Frame 3, channel 1 is position 193.
        const uint64_t at = static_cast<uint64_t>(first_frame + i) * 64 + c;
        out[i * format.channels + c] = static_cast<float>(amplitude_ * UnitNoise(Mix64(seed_ ^ at)));
      }
  }

 private:
  uint64_t seed_;
  double amplitude_;
};

class ClickGenerator : public MonoGenerator {
 public:
  ClickGenerator(double interval_seconds, double amplitude) : interval_(interval_seconds), amplitude_(amplitude) {}

 private:
  double Sample(int64_t frame, int rate) const override {
    // The interval in frames, never below 1. For 0.5 s at 44100 Hz the clicks fall on frames 0,
    // 22050, 44100 and so on; an interval under half a frame rounds to 0 and clicks on every
    // frame.
    const int64_t every = std::max<int64_t>(1, std::llround(interval_ * rate));
    return frame >= 0 && frame % every == 0 ? amplitude_ : 0.0;
  }
  double interval_, amplitude_;
};

class SilenceGenerator : public MonoGenerator {
  double Sample(int64_t, int) const override { return 0.0; }
};

class SweepGenerator : public MonoGenerator {
 public:
  // growth_ is ln(to/from), so the frequency from × e^(growth × t / period) reaches to_hz at t =
  // period. From 20 Hz to 20000 Hz, growth is about 6.91, and halfway through the frequency is
  // about 632 Hz. Equal ends give a growth of 0, which Sample treats as a steady tone.
  SweepGenerator(double from_hz, double to_hz, double period, double amplitude)
      : from_(from_hz), growth_(std::log(to_hz / from_hz)), period_(period), amplitude_(amplitude) {}

 private:
  double Sample(int64_t frame, int rate) const override {
    // The sweep repeats every period, starting again from from_hz.
    const int64_t period_frames = std::max<int64_t>(1, std::llround(period_ * rate));
    const double t = static_cast<double>(frame % period_frames) / rate;
    // Phase in cycles: the integral of from × e^(growth × t / period).
    const double cycles =
        growth_ == 0.0 ? from_ * t : from_ * period_ / growth_ * (std::exp(growth_ * t / period_) - 1.0);
    return amplitude_ * std::sin(kTwoPi * Fraction(cycles));
  }
  double from_, growth_, period_, amplitude_;
};

class MusicGenerator : public Generator {
 public:
  // Seconds per beat: 120 bpm gives 0.5 s.
  MusicGenerator(double bpm, double amplitude) : beat_(60.0 / bpm), amplitude_(amplitude) {}

  void Render(int64_t first_frame, int64_t frame_count, const Format& format, float* out) const override {
    // The loop is eight beats, two bars of four: at 120 bpm and 44100 Hz that is 8 × 0.5 × 44100 =
    // 176400 frames.
    const int64_t loop = std::max<int64_t>(1, std::llround(8 * beat_ * format.rate));
    for (int64_t i = 0; i < frame_count; ++i) {
      // The second modulo also brings negative frames into 0 to loop − 1.
      const int64_t local = ((first_frame + i) % loop + loop) % loop;
      const double t = static_cast<double>(local) / format.rate;
      const double kick = Kick(std::fmod(t, beat_));
      // Shifting by half a beat puts the hi-hat on the off-beats between kicks.
      const double hat = HiHat(std::fmod(t + beat_ / 2, beat_), local);
      const double bass = Bass(t);
      // Beats 2 and 4 of each bar (the second and fourth of every four).
      const int beat = static_cast<int>(t / beat_) % 4;
      const double snare = beat == 1 || beat == 3 ? Snare(std::fmod(t, beat_), local) : 0.0;
      // Each part's weights add up to 1 on each side: peaks stay below the amplitude.
      const double left = amplitude_ * (0.45 * kick + 0.12 * hat + 0.18 * bass + 0.25 * snare);
      const double right = amplitude_ * (0.45 * kick + 0.2 * hat + 0.1 * bass + 0.25 * snare);
      float* frame = out + i * format.channels;
      // Mono gets the average of the two sides, and a third or later channel gets that same
      // average.
      if (format.channels == 1) {
        frame[0] = static_cast<float>(0.5 * (left + right));
        continue;
      }
      frame[0] = static_cast<float>(left);
      frame[1] = static_cast<float>(right);
      std::fill(frame + 2, frame + format.channels, static_cast<float>(0.5 * (left + right)));
    }
  }

 private:
  // A sine falling from 150 Hz to 50 Hz, fading over the beat.
  double Kick(double t) const {
    // The phase is the integral of 50 + 100 × e^(−30t) Hz: the frequency is 150 Hz at t = 0 and
    // falls toward 50 Hz.
    const double cycles = 50.0 * t + 100.0 / 30.0 * (1.0 - std::exp(-30.0 * t));
    return std::sin(kTwoPi * cycles) * std::exp(-6.0 * t);
  }
  // Differenced noise (bright, with little low end), a very short decay.
  double HiHat(double t, int64_t frame) const {
    const double hiss =
        UnitNoise(Mix64(static_cast<uint64_t>(frame))) - UnitNoise(Mix64(static_cast<uint64_t>(frame - 1)));
    return 0.5 * hiss * std::exp(-60.0 * t);
  }
  // A drum's body at 180 Hz, its crack (three inharmonic partials from 1.3
  // to 3.4 kHz, where the other parts are quiet) and a burst of white noise
  // (its wires), all short.
  double Snare(double t, int64_t frame) const {
    const double body = std::sin(kTwoPi * 180.0 * t) * std::exp(-30.0 * t);
    const double crack =
        (std::sin(kTwoPi * 1330.0 * t) + std::sin(kTwoPi * 2110.0 * t) + std::sin(kTwoPi * 3370.0 * t)) / 3.0;
    // XOR with a fixed constant gives the snare's noise values different from the hi-hat's at the
    // same frame.
    const double wires = UnitNoise(Mix64(static_cast<uint64_t>(frame) ^ 0x5eed5eed5eed5eedull));
    return (0.3 * body + 0.45 * crack + 0.25 * wires) * std::exp(-20.0 * t);
  }
  // Sixteen eighth notes, a few harmonics of each, plucked.
  double Bass(double t) const {
    static constexpr double kNotes[16] = {55.0, 55.0, 65.41, 55.0, 73.42, 55.0, 82.41, 73.42,
                                          55.0, 55.0, 65.41, 55.0, 49.0,  49.0, 61.74, 73.42};
    const double eighth = beat_ / 2;
    // Sixteen eighths fill the eight-beat loop exactly. The min keeps the index inside the table
    // if rounding carries t to the very end of the loop.
    const int note = std::min(15, static_cast<int>(t / eighth));
    const double local = t - note * eighth;
    const double cycles = kNotes[note] * local;
    double wave = 0.0;
    // Adds four harmonics at 1/k of the fundamental's level, and reduces each one's phase the way
    // the tone does.
    for (int k = 1; k <= 4; ++k) wave += std::sin(kTwoPi * Fraction(k * cycles)) / k;
    return 0.6 * wave * std::exp(-4.0 * local);
  }

  double beat_, amplitude_;
};

} // namespace

std::unique_ptr<Generator> Tone(double frequency, double amplitude) {
  return std::make_unique<ToneGenerator>(frequency, amplitude);
}
std::unique_ptr<Generator> Noise(uint64_t seed, double amplitude) {
  return std::make_unique<NoiseGenerator>(seed, amplitude);
}
std::unique_ptr<Generator> Clicks(double interval_seconds, double amplitude) {
  return std::make_unique<ClickGenerator>(interval_seconds, amplitude);
}
std::unique_ptr<Generator> Silence() { return std::make_unique<SilenceGenerator>(); }
// CheckSignalRequest keeps both ends above 0, so the logarithm taken in the constructor is finite.
std::unique_ptr<Generator> Sweep(double from_hz, double to_hz, double period_seconds, double amplitude) {
  return std::make_unique<SweepGenerator>(from_hz, to_hz, period_seconds, amplitude);
}
std::unique_ptr<Generator> MusicLoop(double bpm, double amplitude) {
  return std::make_unique<MusicGenerator>(bpm, amplitude);
}

std::vector<float> RenderFrames(const Generator& generator, const Format& format, int64_t frames) {
  // One interleaved buffer of frames × channels samples, filled from frame 0 in a single Render
  // call.
  std::vector<float> samples(static_cast<size_t>(frames * format.channels));
  generator.Render(0, frames, format, samples.data());
  return samples;
}

} // namespace svhost::synth
