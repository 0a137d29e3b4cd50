#include "spectrum/analyze_spectrum.h"

#include <cstdint>

#include "param_ids.h"
#include "param_read.h"
#include "spectrum/band_filter.h"
#include "spectrum/zone_weighting.h"

namespace wavecrest {

namespace {

constexpr PF_UFixed kAudioRate = 0xAC440000; // 44100.0 in 16.16
constexpr A_long kBytesPerSample = 2;
constexpr A_long kChannels = 2;
constexpr A_long kSignedSamples = 1;

struct AudioWindow {
  A_long start, length; // ticks of the time scale
};

// 0.15 s plus one tick, centred on `time`.
AudioWindow WindowAround(A_long time, A_u_long timeScale) {
  const A_long length = static_cast<A_long>(0.15 * static_cast<double>(timeScale) + 1.0);
  return {time - length / 2, length};
}

void ClearLevels(double levels[kBandCount]) {
  for (int i = 0; i < kBandCount; ++i) levels[i] = 0.0;
}

// Audio checked out of the Audio Layer, checked back in when this goes out of
// scope.
class CheckedOutAudio {
 public:
  CheckedOutAudio(PF_InData* in_data, PF_LayerAudio audio) : in_data_(in_data), audio_(audio) {}
  ~CheckedOutAudio() { in_data_->inter.checkin_layer_audio(in_data_->effect_ref, audio_); }
  CheckedOutAudio(const CheckedOutAudio&) = delete;
  CheckedOutAudio& operator=(const CheckedOutAudio&) = delete;

  // The frames, or an error from the host.
  PF_Err Frames(StereoFrames* frames) const {
    PF_SndSamplePtr data = nullptr;
    A_long count = 0;
    const PF_Err err =
        in_data_->inter.get_audio_data(in_data_->effect_ref, audio_, &data, &count, nullptr, nullptr, nullptr, nullptr);
    const bool empty = data == nullptr || count <= 0;
    *frames = {static_cast<const int16_t*>(data), empty ? 0u : static_cast<size_t>(count)};
    return err;
  }

 private:
  PF_InData* in_data_;
  PF_LayerAudio audio_;
};

BandFilterSettings ReadFilterSettings(PF_ParamDef* params[]) {
  return {PopupValue(params, kChannel), FixedSliderValue(params, kQ), FixedSliderValue(params, kScale)};
}

ZoneGains ReadZoneGains(PF_ParamDef* params[]) {
  return {FixedSliderValue(params, kSubBase), FixedSliderValue(params, kBase), FixedSliderValue(params, kMid),
          FixedSliderValue(params, kTreble)};
}

} // namespace

PF_Err AnalyzeSpectrum(PF_InData* in_data, PF_ParamDef* params[], A_long time, A_u_long timeScale,
                       double levels[kBandCount]) {
  BandFilterSettings settings = ReadFilterSettings(params);
  // The host's mathematics, as for every computation of the effect: the same
  // levels whichever runtime the plug-in was built with.
  settings.log = in_data->utils->ansi.log;
  settings.sin = in_data->utils->ansi.sin;
  const ZoneGains gains = ReadZoneGains(params);
  const AudioWindow window = WindowAround(time, timeScale);

  PF_LayerAudio audio = nullptr;
  const PF_Err checkout =
      in_data->inter.checkout_layer_audio(in_data->effect_ref, kAudioLayer, window.start, window.length, timeScale,
                                          kAudioRate, kBytesPerSample, kChannels, kSignedSamples, &audio);
  if (checkout != PF_Err_NONE || audio == nullptr) {
    ClearLevels(levels);
    return checkout;
  }

  const CheckedOutAudio held(in_data, audio);
  StereoFrames frames{};
  if (const PF_Err err = held.Frames(&frames); err != PF_Err_NONE) {
    ClearLevels(levels);
    return err;
  }
  FilterBands(frames, settings, levels);
  WeightZones(gains, levels);
  return PF_Err_NONE;
}

} // namespace wavecrest
