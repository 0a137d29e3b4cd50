// The custom control of the command row: the Repeat and Clean buttons.
#pragma once

#include "pf_effect.h"

namespace ripplefold {

// Handles one event of the command row (click, drag, draw). What it meets is
// not reported to the host: the event command always answers PF_Err_NONE.
void HandleCommandButtonsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                               PF_LayerDef* output, PF_EventExtra* event);

} // namespace ripplefold
