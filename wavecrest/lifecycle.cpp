#include "lifecycle.h"

#include "sequence_data.h"

namespace wavecrest {

const char* const kDisplayName = "Wavecrest";
const char* const kDescription = "Turns the sound of an audio layer into keyframes.";

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
  in_data->utils->ansi.sprintf(out_data->return_msg, "%s, v%d.%d.%d\r%s", kDisplayName, 1, 2, 1, kDescription);
  return PF_Err_NONE;
}

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->appl_id == PF_FourCC("PrMr")) return PF_Interrupt_CANCEL; // runs in the compositor only
  out_data->out_flags |= kOutFlags;
  out_data->my_version = kVersion;
  return PF_Err_NONE;
}

// The handle is handed to the host only once its record holds the creation
// values: when it cannot be made or locked there is no record at all (and a
// handle made but not lockable is disposed), so no later command can read an
// uninitialised button state or preview level.
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data) {
  out_data->sequence_data = nullptr;
  PF_Handle handle = in_data->utils->host_new_handle(sizeof(SpectrumSequenceData));
  if (!handle) return PF_Err_OUT_OF_MEMORY;
  auto* data = static_cast<SpectrumSequenceData*>(in_data->utils->host_lock_handle(handle));
  if (!data) {
    in_data->utils->host_dispose_handle(handle);
    return PF_Err_OUT_OF_MEMORY;
  }
  InitSequenceData(data);
  in_data->utils->host_unlock_handle(handle);
  out_data->sequence_data = handle;
  return PF_Err_NONE;
}

PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) {
    // The record survives re-setup: button looks and preview levels stay.
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
  }
  return SequenceSetup(in_data, out_data);
}

PF_Err SequenceDiscard(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) in_data->utils->host_dispose_handle(in_data->sequence_data);
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

} // namespace wavecrest
