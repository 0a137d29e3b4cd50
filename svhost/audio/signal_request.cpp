/*
 * Turns a SignalRequest into a checked, written WAV file. CheckSignalRequest tests the shared
 * fields in a fixed order, then the kind's own fields, and returns the first problem as text.
 * WriteSignal builds the kind's generator with MakeGenerator and hands it to WriteWav with the
 * frame count from RequestFrames. The check has to come first: MakeGenerator renders any unknown
 * kind as silence, and the generators do not test their own parameters.
 */
#include "audio/signal_request.h"

#include <cmath>

#include "audio/audio_source.h"

namespace svhost::synth {
namespace {

// The longest accepted length, one day (86400 seconds).
constexpr double kMaxSeconds = 24 * 3600.0;
constexpr int kMaxChannels = 8;

bool Within(double value, double low, double high) { return value >= low && value <= high; }

// Prints a double without trailing zeros. std::to_string gives six decimals, so 22050.0 goes from
// "22050.000000" to "22050." and then "22050", and 0.25 stays "0.25".
std::string Number(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// The frequency must lie strictly inside the range: at 44100 Hz a tone of 22050 Hz is refused.
// Because of how the test is written, NaN is refused as well.
std::string CheckFrequency(const char* option, double hz, int rate) {
  if (hz > 0.0 && hz < rate / 2.0) return {};
  return std::string(option) + " must be above 0 and below half the rate (" + Number(rate / 2.0) + " Hz), not " +
         Number(hz);
}

std::string CheckKind(const SignalRequest& r) {
  if (r.kind == "tone") return CheckFrequency("--freq", r.frequency, r.format.rate);
  if (r.kind == "sweep") {
    const std::string from = CheckFrequency("--from", r.from_hz, r.format.rate);
    // Only the first failing end is reported, --from before --to.
    return from.empty() ? CheckFrequency("--to", r.to_hz, r.format.rate) : from;
  }
  // The negated test refuses a NaN interval too. Within refuses NaN the same way, because both of
  // its comparisons are false for it.
  if (r.kind == "clicks" && !(r.interval > 0.0)) return "--interval must be above 0 seconds, not " + Number(r.interval);
  if (r.kind == "music" && !Within(r.bpm, 20.0, 400.0)) return "--bpm must be 20 to 400, not " + Number(r.bpm);
  // Clicks and music also reach this line once their own checks have passed.
  if (r.kind == "noise" || r.kind == "silence" || r.kind == "clicks" || r.kind == "music") return {};
  return "unknown signal \"" + r.kind + "\" (tone, noise, clicks, silence, sweep or music)";
}

} // namespace

// Keeps the struct's defaults (2 s at amplitude 0.5) for every kind except music. Any kind string
// is stored as given, whether it is known or not.
SignalRequest DefaultRequest(const std::string& kind) {
  SignalRequest request;
  request.kind = kind;
  if (kind == "music") {
    request.seconds = 8.0;
    request.amplitude = 0.8;
  }
  return request;
}

std::string CheckSignalRequest(const SignalRequest& r) {
  if (r.out.empty()) return "no output file given";
  // The length is checked before the rate, so the frame count below rests on a bounded length.
  if (!(r.seconds > 0.0 && r.seconds <= kMaxSeconds))
    return "--seconds must be above 0 and at most " + Number(kMaxSeconds) + ", not " + Number(r.seconds);
  if (!Within(r.format.rate, AudioSource::kMinRate, AudioSource::kMaxRate))
    return "--rate must be " + std::to_string(AudioSource::kMinRate) + " to " + std::to_string(AudioSource::kMaxRate) +
           " Hz, not " + std::to_string(r.format.rate);
  if (!Within(r.format.channels, 1, kMaxChannels))
    return "--channels must be 1 to " + std::to_string(kMaxChannels) + ", not " + std::to_string(r.format.channels);
  if (!Within(r.amplitude, 0.0, 1.0)) return "--amplitude must be 0 to 1, not " + Number(r.amplitude);
  // Catches a length that rounds to no frames: 0.00001 s at 44100 Hz is 0.441 frames, which rounds
  // to 0.
  if (RequestFrames(r) < 1) return "--seconds is shorter than one frame";
  return CheckKind(r);
}

// Rounds to the nearest frame, with halves away from zero: 2 s at 44100 Hz gives 88200 frames, and
// 0.5 s at 44101 Hz gives 22050.5, which becomes 22051.
int64_t RequestFrames(const SignalRequest& r) { return std::llround(r.seconds * r.format.rate); }

std::unique_ptr<Generator> MakeGenerator(const SignalRequest& r) {
  if (r.kind == "tone") return Tone(r.frequency, r.amplitude);
  if (r.kind == "noise") return Noise(r.seed, r.amplitude);
  if (r.kind == "clicks") return Clicks(r.interval, r.amplitude);
  if (r.kind == "sweep") return Sweep(r.from_hz, r.to_hz, r.seconds, r.amplitude);
  if (r.kind == "music") return MusicLoop(r.bpm, r.amplitude);
  // Any kind not named above, unknown ones included, becomes silence.
  return Silence();
}

// The generator lives only for this call. The sweep's period is the request's own length, so it
// rises once over the whole file.
void WriteSignal(const SignalRequest& r) { WriteWav(r.out, *MakeGenerator(r), r.format, RequestFrames(r), r.type); }

} // namespace svhost::synth
