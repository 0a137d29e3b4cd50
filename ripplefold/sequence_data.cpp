#include "sequence_data.h"

namespace ripplefold {

void InitSequenceData(ReplicaSequenceData* data) {
  data->repeatState = kButtonUp;
  data->cleanState = kButtonUp;
  data->runMarker = kRunMarkerIdle;
  data->trackedButton = kTrackNone;
}

PF_Err SetupSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  return NewSequenceRecord<ReplicaSequenceData>(in_data, out_data, InitSequenceData);
}

// The host hands the record back at re-setup and forgets it: the effect
// disposes it here, so it neither leaks nor is freed twice. Nothing of it is
// read; the fresh record takes its place.
PF_Err ResetupSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) {
    in_data->utils->host_dispose_handle(in_data->sequence_data);
    in_data->sequence_data = nullptr;
  }
  return SetupSequenceData(in_data, out_data);
}

PF_Err SetdownSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) in_data->utils->host_dispose_handle(in_data->sequence_data);
  in_data->sequence_data = nullptr;
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

} // namespace ripplefold
