// SpectrumSequenceData: the per-instance record, held in a host handle made
// at sequence setup. It keeps only transient state (button looks, the
// preview's falloff) and is never saved with a project.
#pragma once

#include <cstdint>

#include "pf_effect.h"
#include "sequence_data_lock.h"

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

// Sequence setup, and re-setup when the host hands in no record: a fresh
// record in out_data->sequence_data. Answers PF_Err_OUT_OF_MEMORY when the
// host has no handle to give.
PF_Err SetupSequenceData(PF_InData* in_data, PF_OutData* out_data);

// Re-setup: the record survives (button looks and preview levels stay).
PF_Err ResetupSequenceData(PF_InData* in_data, PF_OutData* out_data);

// Set-down and flatten: disposes the record; nothing of it is saved.
PF_Err SetdownSequenceData(PF_InData* in_data, PF_OutData* out_data);

} // namespace wavecrest
