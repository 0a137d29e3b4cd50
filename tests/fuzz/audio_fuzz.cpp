// Audio files as svhost reads them: any bytes are opened through
// AudioSource (libsndfile; WAV, AIFF, FLAC, Ogg, MP3, ...) and read the way
// `svhost keys` and the effects' audio requests read them, at 44100 Hz (the
// effects' rate, resampled when the file has another) and at the file's own
// rate, or refused with an AudioError.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_source.h"
#include "fuzz_files.h"

namespace {

constexpr int kEffectRate = 44100;
constexpr int64_t kWindow = 6615; // 0.15 s at 44100 Hz, what Wavecrest reads per frame

// A window before the start, at the start, in the middle and across the end.
void ReadWindows(svhost::AudioSource& audio, int rate) {
  const int64_t frames = audio.FramesAt(rate);
  std::vector<int16_t> out(2 * kWindow);
  for (int64_t first : {int64_t(-100), int64_t(0), frames / 2, frames - kWindow / 2})
    audio.ReadStereo16(first, kWindow, rate, out.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = svfuzz::WriteScratchFile("input.audio", data, size);
  try {
    const std::shared_ptr<svhost::AudioSource> audio = svhost::AudioSource::Open(path);
    audio->FormatName();
    // As `svhost keys` checks a file: the last frame at the effect's rate.
    int16_t last[2];
    audio->ReadStereo16(std::max<int64_t>(audio->FramesAt(kEffectRate) - 1, 0), 1, kEffectRate, last);
    ReadWindows(*audio, kEffectRate);
    ReadWindows(*audio, audio->SampleRate());
  } catch (const svhost::AudioError&) {}
  return 0;
}
