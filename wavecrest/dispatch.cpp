#include "dispatch.h"

#include "lifecycle.h"
#include "params.h"
#include "picture/render_spectrum.h"

namespace wavecrest {

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(in_data, out_data);
    case PF_Cmd_PARAMS_SETUP:
      return DeclareParams(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP:
      return SequenceSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP:
      return SequenceResetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_FLATTEN:
    case PF_Cmd_SEQUENCE_SETDOWN:
      return SequenceDiscard(in_data, out_data);
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI:
      UpdateParamsUI(in_data, out_data, params);
      return PF_Err_NONE;
    case PF_Cmd_RENDER:
      return RenderSpectrum(in_data, out_data, params, output);
    case PF_Cmd_EVENT:
      return PF_Err_NONE; // the command row handles its events here; the result is never passed on
    default:
      return PF_Err_NONE;
  }
}

} // namespace wavecrest
