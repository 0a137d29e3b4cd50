// Spectrum analysis: 32 resonant band filters over 0.15 s of the audio
// layer's sound around one moment, each reduced to a level from 0 to 1.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

constexpr int kBandCount = 32;

// `levels` is the request on entry (an entry of exactly 0.0 is not computed
// and stays 0.0) and the band levels on return. `time` is the centre of the
// window in 1/timeScale seconds of the effect's layer time.
PF_Err AnalyzeSpectrum(PF_InData* in_data, PF_ParamDef* params[], A_long time, A_u_long timeScale,
                       double levels[kBandCount]);

} // namespace wavecrest
