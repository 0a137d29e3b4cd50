#include "sequence_data.h"

namespace wavecrest {

void InitSequenceData(SpectrumSequenceData* data) {
  data->lastFrameTime = -1;
  for (double& level : data->lastLevel) level = 0.0;
  data->applyState = kApplyNormal;
  data->trackedButton = 0;
}

SequenceDataLock::SequenceDataLock(PF_InData* in_data) : in_data_(in_data), handle_(in_data->sequence_data) {
  if (handle_) data_ = static_cast<SpectrumSequenceData*>(in_data_->utils->host_lock_handle(handle_));
}

SequenceDataLock::~SequenceDataLock() {
  if (data_) in_data_->utils->host_unlock_handle(handle_);
}

} // namespace wavecrest
