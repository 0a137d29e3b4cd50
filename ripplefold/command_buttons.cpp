#include "command_buttons.h"

namespace ripplefold {

// The buttons are not drawn or pressed yet: every event is left unhandled,
// so the host keeps its own behaviour for the row.
void HandleCommandButtonsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                               PF_LayerDef* output, PF_EventExtra* event) {}

} // namespace ripplefold
