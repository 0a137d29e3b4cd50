// The effect's parameters: declaration at PF_Cmd_PARAMS_SETUP, and the update
// that enables and disables them as values change.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

// Declares the 49 parameters in index order and the custom control of the
// command row. Returns the first error add_param reports.
PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data);

// Recomputes which parameters are enabled from the current values, and the
// Apply button's look.
void UpdateParamsUI(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

} // namespace wavecrest
