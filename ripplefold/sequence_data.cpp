#include "sequence_data.h"

namespace ripplefold {

void InitSequenceData(ReplicaSequenceData* data) {
  data->repeatState = ButtonUp;
  data->cleanState = ButtonUp;
  data->runMarker = kRunMarkerIdle;
  data->trackedButton = kTrackNone;
}

SequenceDataLock::SequenceDataLock(PF_InData* in_data, PF_Handle handle) : in_data_(in_data), handle_(handle) {
  if (handle_) data_ = static_cast<ReplicaSequenceData*>(in_data_->utils->host_lock_handle(handle_));
}

// Only a lock that was taken is given back.
SequenceDataLock::~SequenceDataLock() {
  if (data_) in_data_->utils->host_unlock_handle(handle_);
}

// The handle is handed to the host only once its record holds the fresh
// values: a handle that cannot be locked is disposed and no record is handed
// over, so no later command reads uninitialised button states.
PF_Err SetupSequenceData(PF_InData* in_data, PF_OutData* out_data) {
  out_data->sequence_data = nullptr;
  PF_Handle handle = in_data->utils->host_new_handle(sizeof(ReplicaSequenceData));
  if (!handle) return PF_Err_OUT_OF_MEMORY;
  {
    SequenceDataLock lock(in_data, handle);
    if (!lock.Get()) {
      in_data->utils->host_dispose_handle(handle);
      return PF_Err_OUT_OF_MEMORY;
    }
    InitSequenceData(lock.Get());
  }
  out_data->sequence_data = handle;
  return PF_Err_NONE;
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
