// The answer to parameter setup: adds the 23 parameters after the input layer
// and registers the custom control of the command row.
#pragma once

#include "pf_effect.h"

namespace ripplefold {

// Adds the parameters in index order; the first error of add_param is
// returned at once, before the custom UI is registered. Otherwise sets
// out_data->num_params and returns register_ui's result.
PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data);

} // namespace ripplefold
