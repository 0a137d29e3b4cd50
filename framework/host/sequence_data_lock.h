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

// Sequence setup of a record type: a new host handle of the record's size,
// filled by `init`, handed to the host in out_data->sequence_data only once it
// holds those values. A handle that cannot be made or locked is no record at
// all (disposed when it was made): the answer is then PF_Err_OUT_OF_MEMORY with
// out_data->sequence_data null, so no later command reads an uninitialised
// record.
template <typename Record, typename Init>
PF_Err NewSequenceRecord(PF_InData* in_data, PF_OutData* out_data, Init init) {
  out_data->sequence_data = nullptr;
  PF_Handle handle = in_data->utils->host_new_handle(sizeof(Record));
  if (!handle) return PF_Err_OUT_OF_MEMORY;
  {
    SequenceDataLock<Record> lock(in_data, handle);
    if (!lock.Get()) {
      in_data->utils->host_dispose_handle(handle);
      return PF_Err_OUT_OF_MEMORY;
    }
    init(lock.Get());
  }
  out_data->sequence_data = handle;
  return PF_Err_NONE;
}
