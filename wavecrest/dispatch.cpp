/*
 * Sends each host command to its handler and returns that handler's error. Events and parameter
 * changes are the exceptions, since their results are not passed on. Commands with no case here
 * succeed and do nothing.
 */
#include "dispatch.h"

#include "command_row/command_row.h"
#include "effect_identity.h"
#include "params.h"
#include "picture/render_spectrum.h"
#include "sequence_data.h"

namespace wavecrest {

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return WriteAboutText(kIdentity, in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP: return DeclareGlobalSetup(kIdentity, in_data, out_data);
    case PF_Cmd_PARAMS_SETUP: return SetupParams(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP: return SetupSequenceData(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP: return ResetupSequenceData(in_data, out_data);
    // Flatten and set-down both discard the record: nothing of it is saved.
    case PF_Cmd_SEQUENCE_FLATTEN:
    case PF_Cmd_SEQUENCE_SETDOWN: return SetdownSequenceData(in_data, out_data);
    // Both commands refresh the parameter UI in the same way and always report success.
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI: UpdateParamsUI(in_data, out_data, params); return PF_Err_NONE;
    case PF_Cmd_RENDER: return RenderSpectrum(in_data, out_data, params, output);
    // The extra pointer is read as event data only here; no other command uses it.
    case PF_Cmd_EVENT:
      HandleCommandEvent(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
      return PF_Err_NONE; // the command row's result is never passed on
    default: return PF_Err_NONE;
  }
}

} // namespace wavecrest
