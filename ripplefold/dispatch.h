// Ripplefold's command dispatch: what the effect does for each command the
// host sends through EntryPointFunc.
#pragma once

#include "pf_effect.h"

namespace ripplefold {

// Answers one command. May throw: PF_Err (516) for a suite the host cannot
// supply, std::bad_alloc; the entry point turns these into error codes.
PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra);

} // namespace ripplefold
