// The plug-in's one export. It hands every command to the dispatcher and
// makes sure no exception reaches the host.
#include "dispatch.h"
#include "exception_error.h"

extern "C" __attribute__((visibility("default"))) PF_Err SV_CALLCONV EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                                    PF_OutData* out_data,
                                                                                    PF_ParamDef* params[],
                                                                                    PF_LayerDef* output,
                                                                                    void* extra) noexcept {
  try {
    return wavecrest::Dispatch(cmd, in_data, out_data, params, output, extra);
  } catch (...) {
    return ErrorFromCurrentException();
  }
}
