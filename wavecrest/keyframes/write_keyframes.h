// "Apply": walks the composition's work area at the keyframe rate, measures
// the audio at each step and adds one keyframe per step to the Output slider
// of every active range of this effect instance.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

// Returns PF_Err_NONE when no range is active (nothing acquired or written),
// the host's error when the effect's layer or its work area cannot be read
// (nothing written), PF_Err_BAD_CALLBACK_PARAM with the reason in the
// effect's error text (PF_OutFlag_DISPLAY_ERROR_MESSAGE) when the rate gives
// no keyframe step, as with a composition frame step of 0 (nothing acquired
// or written), and otherwise the last result among getting the effect
// handle, the Output streams and starting the keyframe batches. A range whose
// stream or batch could not be had is skipped; the others are written.
// A suite the host cannot supply is thrown as PF_Err_BAD_CALLBACK_PARAM
// before anything is written, so that it ends the command with that error.
PF_Err WriteKeyframes(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

} // namespace wavecrest
