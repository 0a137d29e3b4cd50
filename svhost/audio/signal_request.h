// What svgen is asked to write: one signal, its length and its file format.
// Checked here, so that every bad value gets one clear message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/synth.h"
#include "audio/wav_writer.h"

namespace svhost::synth {

struct SignalRequest {
  std::string kind; // tone, noise, clicks, silence, sweep, music
  std::string out;
  double seconds = 2.0;
  Format format;
  SampleType type = SampleType::kPcm16;
  double amplitude = 0.5;
  double frequency = 440.0;               // tone
  uint64_t seed = 1;                      // noise
  double interval = 0.5;                  // clicks, seconds
  double from_hz = 20.0, to_hz = 20000.0; // sweep, over the whole length
  double bpm = 120.0;                     // music
};

// The defaults for one kind of signal (music is longer and louder).
SignalRequest DefaultRequest(const std::string& kind);
// Empty when the request can be written; otherwise what is wrong with it.
std::string CheckSignalRequest(const SignalRequest& request);
std::unique_ptr<Generator> MakeGenerator(const SignalRequest& request);
int64_t RequestFrames(const SignalRequest& request);
// Writes the request's file; throws AudioError.
void WriteSignal(const SignalRequest& request);

} // namespace svhost::synth
