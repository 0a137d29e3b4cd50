#include "dispatch.h"

#include "aegp_client.h"
#include "command_buttons.h"
#include "effect_identity.h"
#include "params_setup.h"
#include "sequence_data.h"

namespace ripplefold {

namespace {

// Declares the effect (or refuses Premiere Pro), then signs on as an AEGP
// client with its idle hook.
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  if (PF_Err err = DeclareGlobalSetup(kIdentity, in_data, out_data)) return err;
  return RegisterAegpClient(in_data);
}

// The effect changes no pixels: the input layer's whole world is copied to
// the output. The copy's own result is not reported.
PF_Err Render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
  in_data->utils->copy(in_data->effect_ref, &params[0]->u.ld, output, nullptr, nullptr);
  return PF_Err_NONE;
}

} // namespace

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return WriteAboutText(kIdentity, in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(in_data, out_data);
    case PF_Cmd_PARAMS_SETUP: return SetupParams(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP: return SetupSequenceData(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP: return ResetupSequenceData(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN: return SetdownSequenceData(in_data, out_data);
    case PF_Cmd_RENDER: return Render(in_data, params, output);
    case PF_Cmd_EVENT:
      HandleCommandButtonsEvent(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
      return PF_Err_NONE;
    // Global set-down, flatten, frame setup and set-down, changed parameters
    // and UI updates need nothing: the record is never flattened and no
    // parameter depends on another.
    default: return PF_Err_NONE;
  }
}

} // namespace ripplefold
