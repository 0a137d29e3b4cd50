// SequenceDataLock<Record>: an instance's sequence record, locked for the
// length of one call and unlocked on every path out.
#pragma once

#include "pf_effect.h"

template <typename Record>
class SequenceDataLock {
 public:
  // Locks `handle`; Get() is null when the handle is null or cannot be
  // locked, and then nothing is unlocked.
  SequenceDataLock(PF_InData* in_data, PF_Handle handle) : in_data_(in_data), handle_(handle) {
    if (handle_) data_ = static_cast<Record*>(in_data_->utils->host_lock_handle(handle_));
  }
  // Locks the record the host handed in with the command.
  explicit SequenceDataLock(PF_InData* in_data) : SequenceDataLock(in_data, in_data->sequence_data) {}
  ~SequenceDataLock() {
    if (data_) in_data_->utils->host_unlock_handle(handle_);
  }
  SequenceDataLock(const SequenceDataLock&) = delete;
  SequenceDataLock& operator=(const SequenceDataLock&) = delete;

  Record* Get() const { return data_; }

 private:
  PF_InData* in_data_;
  PF_Handle handle_;
  Record* data_ = nullptr;
};
