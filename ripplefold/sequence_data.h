// ReplicaSequenceData: the per-instance record, held in a host handle of the
// record's size. It keeps only the transient state of the command buttons,
// holds no pointers and is never read back from a saved project: every
// sequence setup and re-setup makes a fresh one.
#pragma once

#include <cstdint>

#include "pf_effect.h"

namespace ripplefold {

enum ButtonState : int32_t { ButtonUp = 0, ButtonPressed = 1 };
enum TrackedButton : int32_t { kTrackNone = 0, kTrackRepeat = 1, kTrackClean = 2 };
enum RunMarker : int32_t { kRunMarkerRunning = 0, kRunMarkerIdle = 2 };

struct ReplicaSequenceData {
  int32_t repeatState;   // ButtonState of "Repeat"
  int32_t cleanState;    // ButtonState of "Clean"
  int32_t runMarker;     // RunMarker: kRunMarkerRunning only while Repeat runs
  int32_t trackedButton; // TrackedButton followed through a mouse drag
};

// Writes the creation values: both buttons up, idle, nothing tracked.
void InitSequenceData(ReplicaSequenceData* data);

// Locks the instance's record for the length of one call and unlocks it on
// every path out. Get() is null when the handle is null or cannot be locked,
// and then nothing is unlocked.
class SequenceDataLock {
 public:
  SequenceDataLock(PF_InData* in_data, PF_Handle handle);
  ~SequenceDataLock();
  SequenceDataLock(const SequenceDataLock&) = delete;
  SequenceDataLock& operator=(const SequenceDataLock&) = delete;
  ReplicaSequenceData* Get() const { return data_; }

 private:
  PF_InData* in_data_;
  PF_Handle handle_;
  ReplicaSequenceData* data_ = nullptr;
};

// Sequence setup and re-setup: a fresh record in out_data->sequence_data.
// Answers PF_Err_OUT_OF_MEMORY, with out_data->sequence_data null, when the
// host has no handle to give.
PF_Err SetupSequenceData(PF_InData* in_data, PF_OutData* out_data);

// Re-setup: disposes the record the host hands back, then makes a fresh one.
PF_Err ResetupSequenceData(PF_InData* in_data, PF_OutData* out_data);

// Sequence set-down: disposes the record if there is one and clears both the
// in and out handles.
PF_Err SetdownSequenceData(PF_InData* in_data, PF_OutData* out_data);

} // namespace ripplefold
