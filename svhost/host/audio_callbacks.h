// The interact callbacks that hand a layer's sound to an effect.
#pragma once

#include "pf_effect.h"

namespace svhost {

PF_Err SV_CALLCONV CheckoutLayerAudio(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long start_time, A_long duration,
                                      A_u_long time_scale, PF_UFixed rate, A_long bytes_per_sample, A_long num_channels,
                                      A_long fmt_signed, PF_LayerAudio* audio) noexcept;
PF_Err SV_CALLCONV CheckinLayerAudio(PF_ProgPtr effect_ref, PF_LayerAudio audio) noexcept;
PF_Err SV_CALLCONV GetAudioData(PF_ProgPtr effect_ref, PF_LayerAudio audio, PF_SndSamplePtr* data0,
                                A_long* num_samples0, PF_UFixed* rate0, A_long* bytes_per_sample0,
                                A_long* num_channels0, A_long* fmt_signed0) noexcept;

struct CommandContext;
// Frees audio a command left checked out (after it has been reported).
void ReleaseLeftoverAudio(CommandContext& ctx);

} // namespace svhost
