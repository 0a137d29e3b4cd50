#include "audio_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/audio_source.h"
#include "audio/audio_window.h"
#include "host.h"
#include "host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// A checked-out window of a layer's sound, in the layout the effect asked for.
// The samples are kept as 16-bit words; 8-bit layouts use their bytes. A
// window in the native layout that the source's read-ahead block holds is
// handed out as a read-only view into that block instead of a copy.
struct AudioCheckout {
  std::vector<int16_t> samples;
  std::shared_ptr<const int16_t> view;
  A_long frames = 0;
  PF_UFixed rate = 0;
  A_long bytesPerSample = 2;
  A_long channels = 2;
  A_long isSigned = 1;

  // The layout the host reads: signed 16-bit stereo, copied unchanged.
  bool Native() const { return bytesPerSample == 2 && channels == 2 && isSigned; }
  void* Data() {
    if (view) return const_cast<int16_t*>(view.get());
    return samples.empty() ? nullptr : samples.data();
  }
};

// Checkouts given back, kept for the next checkout of a run so that a window
// per keyframe costs no allocation. The host calls effects from one thread.
std::vector<std::unique_ptr<AudioCheckout>>& SpareCheckouts() {
  static std::vector<std::unique_ptr<AudioCheckout>> spare;
  return spare;
}

std::unique_ptr<AudioCheckout> NewCheckout() {
  auto& spare = SpareCheckouts();
  if (spare.empty()) return std::make_unique<AudioCheckout>();
  std::unique_ptr<AudioCheckout> reused = std::move(spare.back());
  spare.pop_back();
  return reused;
}

void ReleaseCheckout(AudioCheckout* checkout) {
  constexpr size_t kKept = 4;
  auto& spare = SpareCheckouts();
  std::unique_ptr<AudioCheckout> owned(checkout);
  owned->view.reset(); // the block it viewed is free for the next read
  if (spare.size() < kKept) spare.push_back(std::move(owned));
}

// The layer whose sound a layer parameter names, or null for "no audio":
// no layer chosen, audio switched off, or a source without sound.
const Layer* SoundingLayer(const CommandContext& ctx, PF_ParamIndex index) {
  const EffectInstance& fx = *ctx.instance;
  if (index < 0 || size_t(index) >= fx.params.size()) return nullptr;
  const ParamState& p = fx.params[size_t(index)];
  if (p.def.param_type != PF_Param_LAYER || p.layerId == 0) return nullptr;
  const Layer* layer = CurrentHost()->project().FindLayerById(p.layerId);
  if (!layer || !layer->flags.audio || !layer->source || !layer->source->audio) return nullptr;
  return layer;
}

// Converts interleaved 16-bit stereo into the checkout's sample layout.
void Convert(const std::vector<int16_t>& stereo, AudioCheckout& out) {
  const size_t frames = stereo.size() / 2;
  const size_t bytes = frames * size_t(out.channels) * size_t(out.bytesPerSample);
  out.samples.resize((bytes + 1) / 2);
  auto* data = reinterpret_cast<uint8_t*>(out.samples.data());
  for (size_t f = 0; f < frames; ++f) {
    for (A_long c = 0; c < out.channels; ++c) {
      int v = out.channels == 1 ? (stereo[2 * f] + stereo[2 * f + 1]) / 2 : stereo[2 * f + size_t(c)];
      const size_t at = (f * size_t(out.channels) + size_t(c)) * size_t(out.bytesPerSample);
      if (out.bytesPerSample == 2) {
        const int16_t s = int16_t(out.isSigned ? v : v + 32768);
        std::memcpy(&data[at], &s, 2);
      } else {
        const int v8 = v >> 8;
        data[at] = uint8_t(out.isSigned ? int8_t(v8) : uint8_t(v8 + 128));
      }
    }
  }
}

// Reads the window into the checkout: a view of the read-ahead block or
// straight into its samples in the native layout, through a conversion
// otherwise.
void FillCheckout(AudioSource& audio, const AudioWindow& window, int rate, AudioCheckout& out) {
  const size_t samples = size_t(window.frame_count) * 2;
  out.view.reset();
  if (out.Native()) {
    out.view = audio.ViewStereo16(window.first_frame, window.frame_count, rate);
    if (out.view) return;
    out.samples.resize(samples);
    audio.ReadStereo16(window.first_frame, window.frame_count, rate, out.samples.data());
    return;
  }
  std::vector<int16_t> stereo(samples);
  audio.ReadStereo16(window.first_frame, window.frame_count, rate, stereo.data());
  Convert(stereo, out);
}

std::string CheckRequest(PF_UFixed rate, A_long bytes_per_sample, A_long num_channels) {
  const double hz = rate / 65536.0;
  if (hz < AudioSource::kMinRate || hz > AudioSource::kMaxRate) return "a sample rate of " + std::to_string(hz) + " Hz";
  if (bytes_per_sample != 1 && bytes_per_sample != 2) return std::to_string(bytes_per_sample) + " bytes per sample";
  if (num_channels != 1 && num_channels != 2) return std::to_string(num_channels) + " channels";
  return "";
}

} // namespace

PF_Err SV_CALLCONV CheckoutLayerAudio(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long start_time, A_long duration,
                                      A_u_long time_scale, PF_UFixed rate, A_long bytes_per_sample, A_long num_channels,
                                      A_long fmt_signed, PF_LayerAudio* audio) noexcept {
  return Serve(kInteractCalls, "checkout_layer_audio", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    CommandContext* ctx = call.Context(effect_ref);
    PF_Err err = PF_Err_NONE;
    if (audio) *audio = nullptr;
    const std::string refused = CheckRequest(rate, bytes_per_sample, num_channels);
    const Layer* source = ctx && ctx->instance ? SoundingLayer(*ctx, index) : nullptr;
    if (!ctx || !ctx->instance || !audio) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (!refused.empty()) {
      host.Warn("checkout_layer_audio refused: the host does not deliver " + refused);
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (source) {
      const auto window = MapAudioWindow(start_time, duration, time_scale, ctx->instance->layer->offset, source->offset,
                                         rate / 65536.0);
      if (!window) {
        err = PF_Err_BAD_CALLBACK_PARAM;
      } else {
        try {
          auto checkout = NewCheckout();
          checkout->frames = A_long(window->frame_count);
          checkout->rate = rate;
          checkout->bytesPerSample = bytes_per_sample;
          checkout->channels = num_channels;
          checkout->isSigned = fmt_signed ? 1 : 0;
          FillCheckout(*source->source->audio, *window, int(std::llround(rate / 65536.0)), *checkout);
          *audio = reinterpret_cast<PF_LayerAudio>(checkout.release());
          ctx->checkedOutAudio.insert(*audio);
        } catch (const std::exception& e) {
          // A damaged file fails every window alike: it is said once.
          const auto& said = host.messages().List();
          if (std::find(said.begin(), said.end(), e.what()) == said.end()) host.Warn(e.what());
          err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
      }
    }
    // Called once per keyframe of a run: the arguments are built only for a trace.
    return call.DoneLazily(err, [&] {
      return json{{"index", index}, {"start", start_time},       {"duration", duration},     {"scale", time_scale},
                  {"rate", rate},   {"bytes", bytes_per_sample}, {"channels", num_channels}, {"signed", fmt_signed}};
    });
  });
}

PF_Err SV_CALLCONV CheckinLayerAudio(PF_ProgPtr effect_ref, PF_LayerAudio audio) noexcept {
  return Serve(kInteractCalls, "checkin_layer_audio", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(effect_ref);
    PF_Err err = PF_Err_NONE;
    if (!ctx || !ctx->checkedOutAudio.erase(audio)) {
      if (ctx) call.host().Warn("checkin_layer_audio of audio that is not checked out");
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      ReleaseCheckout(reinterpret_cast<AudioCheckout*>(audio));
    }
    return call.DoneLazily(err, [] { return json::object(); });
  });
}

PF_Err SV_CALLCONV GetAudioData(PF_ProgPtr effect_ref, PF_LayerAudio audio, PF_SndSamplePtr* data0,
                                A_long* num_samples0, PF_UFixed* rate0, A_long* bytes_per_sample0,
                                A_long* num_channels0, A_long* fmt_signed0) noexcept {
  return Serve(kInteractCalls, "get_audio_data", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(effect_ref);
    PF_Err err = PF_Err_NONE;
    if (!ctx || !ctx->checkedOutAudio.count(audio)) {
      if (ctx) call.host().Warn("get_audio_data on audio that is not checked out");
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      auto* a = reinterpret_cast<AudioCheckout*>(audio);
      if (data0) *data0 = a->Data();
      if (num_samples0) *num_samples0 = a->frames;
      if (rate0) *rate0 = a->rate;
      if (bytes_per_sample0) *bytes_per_sample0 = a->bytesPerSample;
      if (num_channels0) *num_channels0 = a->channels;
      if (fmt_signed0) *fmt_signed0 = a->isSigned;
    }
    return call.DoneLazily(err, [] { return json::object(); });
  });
}

void ReleaseLeftoverAudio(CommandContext& ctx) {
  for (void* audio : ctx.checkedOutAudio) delete static_cast<AudioCheckout*>(audio);
  ctx.checkedOutAudio.clear();
}

} // namespace svhost
