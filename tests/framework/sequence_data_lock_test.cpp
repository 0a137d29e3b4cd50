// SequenceDataLock: locks the record for one call and unlocks exactly what it
// locked, on every path out.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "sequence_data_lock.h"

namespace {

// Only the record's address is checked; its value is never read.
struct Record {
  int32_t value;
};

// A handle table of one record, counting the calls made on it.
struct FakeHandles {
  // Static because host_lock_handle and host_unlock_handle are plain function pointers with no
  // context; each case resets the counters.
  static Record record;
  static int locks, unlocks;
  static bool refuseLock;
  // A refused lock returns null without counting, so a correct lock must not unlock what it never
  // locked.
  static void* Lock(PF_Handle) { return refuseLock ? nullptr : (++locks, &record); }
  static void Unlock(PF_Handle) { ++unlocks; }
};
Record FakeHandles::record = {0};
int FakeHandles::locks = 0;
int FakeHandles::unlocks = 0;
bool FakeHandles::refuseLock = false;

struct Case {
  const char* what;
  bool withHandle;
  bool refuseLock;
  bool throws;
  bool expectRecord;
  int expectLocks, expectUnlocks;
};

TEST(SequenceDataLock, UnlocksExactlyWhatItLocked) {
  const Case cases[] = {
      {"record locked and used", true, false, false, true, 1, 1},
      {"left by an exception", true, false, true, true, 1, 1},
      {"no record handed in", false, false, false, false, 0, 0},
      {"the host cannot lock it", true, true, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHandles::locks = FakeHandles::unlocks = 0;
    FakeHandles::refuseLock = c.refuseLock;
    // Only the two handle callbacks are set; every other field stays zeroed.
    PF_UtilCallbacks utils{};
    utils.host_lock_handle = FakeHandles::Lock;
    utils.host_unlock_handle = FakeHandles::Unlock;
    PF_InData in_data{};
    in_data.utils = &utils;
    int handle_storage = 0;
    // The handle is the address of a local int; the fake ignores it, so only null versus non-null
    // matters.
    in_data.sequence_data = c.withHandle ? reinterpret_cast<PF_Handle>(&handle_storage) : nullptr;
    // The lock is destroyed when the try block is left, by exception or normally, and the counters
    // are read afterwards.
    try {
      SequenceDataLock<Record> lock(&in_data);
      EXPECT_EQ(lock.Get() != nullptr, c.expectRecord);
      if (lock.Get()) {
        EXPECT_EQ(lock.Get(), &FakeHandles::record);
      }
      if (c.throws) throw std::runtime_error("leaves the call");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(FakeHandles::locks, c.expectLocks);
    EXPECT_EQ(FakeHandles::unlocks, c.expectUnlocks);
  }
}

} // namespace
