/*
 * Creates, keeps and disposes the per-instance record. Setup makes a fresh handle filled by
 * InitSequenceData. Re-setup hands an existing handle back untouched. Set-down frees it.
 */
#include "sequence_data.h"

namespace wavecrest {

void InitSequenceData(SpectrumSequenceData* data) {
  data->lastFrameTime = -1;
  for (double& level : data->lastLevel) level = 0.0;
  data->applyState = kApplyNormal;
  data->trackedButton = 0;
}

PF_Err SetupSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  return NewSequenceRecord<SpectrumSequenceData>(in_data, out_data, InitSequenceData);
}

PF_Err ResetupSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) {
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
  }
  return SetupSequenceData(in_data, out_data);
}

PF_Err SetdownSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) in_data->utils->host_dispose_handle(in_data->sequence_data);
  // Cleared so that the host is not left holding the disposed handle.
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

} // namespace wavecrest
