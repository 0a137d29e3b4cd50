#include "audio_callbacks.h"

#include "host.h"

namespace svhost {

// Until layers carry decoded sound, every checkout answers "no audio".
PF_Err CheckoutLayerAudio(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long start_time, A_long duration,
                          A_u_long time_scale, PF_UFixed rate, A_long bytes_per_sample, A_long num_channels,
                          A_long fmt_signed, PF_LayerAudio* audio) {
  Host& host = *CurrentHost();
  CommandContext* ctx = host.ContextOf(effect_ref, "checkout_layer_audio");
  PF_Err err = ctx && audio ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (audio) *audio = nullptr;
  host.TraceCall("inter", nullptr, 0, "checkout_layer_audio",
                 {{"index", index}, {"start", start_time}, {"duration", duration}, {"scale", time_scale}}, err);
  return err;
}

PF_Err CheckinLayerAudio(PF_ProgPtr effect_ref, PF_LayerAudio audio) {
  Host& host = *CurrentHost();
  CommandContext* ctx = host.ContextOf(effect_ref, "checkin_layer_audio");
  PF_Err err = ctx && ctx->checkedOutAudio.erase(audio) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  host.TraceCall("inter", nullptr, 0, "checkin_layer_audio", nlohmann::json::object(), err);
  return err;
}

PF_Err GetAudioData(PF_ProgPtr effect_ref, PF_LayerAudio audio, PF_SndSamplePtr* data0, A_long* num_samples0,
                    PF_UFixed* rate0, A_long* bytes_per_sample0, A_long* num_channels0, A_long* fmt_signed0) {
  Host& host = *CurrentHost();
  CommandContext* ctx = host.ContextOf(effect_ref, "get_audio_data");
  PF_Err err = ctx && ctx->checkedOutAudio.count(audio) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (ctx && err) host.Warn("get_audio_data on audio that is not checked out");
  host.TraceCall("inter", nullptr, 0, "get_audio_data", nlohmann::json::object(), err);
  return err;
}

} // namespace svhost
