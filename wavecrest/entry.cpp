// The plug-in's one export. No C++ exception may reach the host: a suite the
// host cannot supply ends the command with the integer error it raised, a
// Drawbot surface whose state cannot be saved with the Drawbot error, an
// allocation failure with PF_Err_OUT_OF_MEMORY, anything else with an error.
#include <new>
#include <stdexcept>

#include "dispatch.h"
#include "drawbot_exception.h"

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                        PF_OutData* out_data, PF_ParamDef* params[],
                                                                        PF_LayerDef* output, void* extra) {
  try {
    return wavecrest::Dispatch(cmd, in_data, out_data, params, output, extra);
  } catch (PF_Err err) {
    return err;
  } catch (const DRAWBOT_Exception& e) {
    return e.error;
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
