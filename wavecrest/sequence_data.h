// SpectrumSequenceData: the per-instance record, held in a host handle made
// at sequence setup. It keeps only transient state (button looks, the
// preview's falloff) and is never saved with a project.
#pragma once

#include <cstdint>

#include "pf_effect.h"

namespace wavecrest {

enum ApplyState : int32_t { kApplyNormal = 0, kApplyPressed = 1, kApplyDisabled = 2 };

struct SpectrumSequenceData {
  int32_t lastFrameTime; // in_data->current_time of the last preview frame, -1 for none
  double lastLevel[3];   // range values shown by the preview after falloff
  int32_t applyState;    // ApplyState
  int32_t trackedButton; // 1 while a press on "Apply" is followed through a drag
};

// Writes the creation values into a record.
void InitSequenceData(SpectrumSequenceData* data);

// Locks the instance's record for the length of one call and unlocks it on
// every path out. Get() is null when the instance has no record.
class SequenceDataLock {
 public:
  explicit SequenceDataLock(PF_InData* in_data);
  ~SequenceDataLock();
  SequenceDataLock(const SequenceDataLock&) = delete;
  SequenceDataLock& operator=(const SequenceDataLock&) = delete;
  SpectrumSequenceData* Get() const { return data_; }

 private:
  PF_InData* in_data_;
  PF_Handle handle_;
  SpectrumSequenceData* data_ = nullptr;
};

} // namespace wavecrest
