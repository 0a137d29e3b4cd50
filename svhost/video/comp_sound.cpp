#include "comp_sound.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_source.h"

namespace svhost {

CompSound::CompSound(const Comp& comp, const A_Time& from, int rate) : rate_(rate) {
  const double from_seconds = TimeToSeconds(from);
  for (const auto& layer : comp.layers) {
    const Item* item = layer->source;
    if (!layer->flags.audio || !item || item->kind != Item::Kind::Audio || !item->audio) continue;
    const double first = std::floor((from_seconds - TimeToSeconds(layer->offset)) * rate + 0.5);
    voices_.push_back(Voice{item->audio.get(), int64_t(first)});
  }
}

void CompSound::Read(int64_t frames, int16_t* out) {
  std::fill(out, out + 2 * frames, int16_t(0));
  if (voices_.size() == 1) { // one layer: its frames as they are
    voices_[0].source->ReadStereo16(voices_[0].next, frames, rate_, out);
    voices_[0].next += frames;
    return;
  }
  block_.resize(size_t(2 * frames));
  for (Voice& voice : voices_) {
    voice.source->ReadStereo16(voice.next, frames, rate_, block_.data());
    voice.next += frames;
    for (size_t i = 0; i < block_.size(); ++i)
      out[i] = int16_t(std::clamp(int32_t(out[i]) + int32_t(block_[i]), -32768, 32767));
  }
}

} // namespace svhost
