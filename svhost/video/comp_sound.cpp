/*
 * Gives each playing audio layer a voice with its starting source frame, then mixes blocks on
 * request. A single voice is read straight into the output. Several voices are each read into a
 * scratch block, summed into 64-bit totals and clipped, and every clipped sample is recorded in
 * `clipping_`.
 */
#include "comp_sound.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_source.h"

namespace svhost {

CompSound::CompSound(const Comp& comp, double from_seconds, int rate) : rate_(rate) {
  for (const auto& layer : comp.layers) {
    const Item* item = layer->source;
    if (!layer->flags.audio || !item || item->kind != Item::Kind::Audio || !item->audio) continue;
    // Example: from 2 s, offset 0.5 s, rate 48000 gives floor(72000.5) = 72000. A layer whose
    // offset lies after `from` gets a negative first frame.
    const double first = std::floor((from_seconds - TimeToSeconds(layer->offset)) * rate + 0.5);
    voices_.push_back(Voice{item->audio.get(), int64_t(first)});
  }
}

bool CompSound::Deep() const {
  for (const Voice& voice : voices_)
    if (voice.source->DeepSamples()) return true;
  return false;
}

void CompSound::Read(int64_t frames, int32_t* out) {
  constexpr int64_t kMin = -(int64_t(1) << 23), kMax = (int64_t(1) << 23) - 1;
  const int64_t start = read_;
  read_ += frames;
  if (voices_.size() == 1) { // one layer: its frames as they are, nothing to clip
    voices_[0].source->ReadStereo24(voices_[0].next, frames, rate_, out);
    voices_[0].next += frames;
    return;
  }
  const size_t samples = size_t(2 * frames);
  sum_.assign(samples, 0);
  block_.resize(samples);
  for (Voice& voice : voices_) {
    voice.source->ReadStereo24(voice.next, frames, rate_, block_.data());
    voice.next += frames;
    for (size_t i = 0; i < samples; ++i) sum_[i] += block_[i];
  }
  for (size_t i = 0; i < samples; ++i) {
    const int64_t s = sum_[i];
    out[i] = int32_t(std::clamp(s, kMin, kMax));
    if (s >= kMin && s <= kMax) continue;
    const int64_t frame = start + int64_t(i / 2);
    // Sample i belongs to frame start + i / 2, so i = 5 (a right sample) counts as frame start +
    // 2.
    if (clipping_.samples++ == 0) clipping_.firstFrame = frame;
    clipping_.lastFrame = frame;
  }
}

} // namespace svhost
