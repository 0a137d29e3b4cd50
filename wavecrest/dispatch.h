// Wavecrest's answer to each host command.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra);

} // namespace wavecrest
