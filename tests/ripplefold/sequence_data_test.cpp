// The per-instance record: its layout (four int32 in order, no pointers) and
// the values a fresh record carries.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "sequence_data.h"

namespace {

using ripplefold::InitSequenceData;
using ripplefold::ReplicaSequenceData;

TEST(ReplicaSequenceData, IsFourInt32InOrder) {
  static_assert(std::is_standard_layout_v<ReplicaSequenceData>);
  static_assert(std::is_trivially_copyable_v<ReplicaSequenceData>);
  static_assert(std::is_same_v<decltype(ReplicaSequenceData::repeatState), int32_t>);
  static_assert(std::is_same_v<decltype(ReplicaSequenceData::cleanState), int32_t>);
  static_assert(std::is_same_v<decltype(ReplicaSequenceData::runMarker), int32_t>);
  static_assert(std::is_same_v<decltype(ReplicaSequenceData::trackedButton), int32_t>);
  EXPECT_EQ(sizeof(ReplicaSequenceData), 16u);
  EXPECT_EQ(offsetof(ReplicaSequenceData, repeatState), 0u);
  EXPECT_EQ(offsetof(ReplicaSequenceData, cleanState), 4u);
  EXPECT_EQ(offsetof(ReplicaSequenceData, runMarker), 8u);
  EXPECT_EQ(offsetof(ReplicaSequenceData, trackedButton), 12u);
}

TEST(ReplicaSequenceData, FreshRecordHasButtonsUpAndIdleMarker) {
  // A record as a re-setup might find it: both buttons pressed, Repeat
  // running, Clean tracked.
  ReplicaSequenceData data = {1, 1, 0, 2};
  InitSequenceData(&data);
  EXPECT_EQ(data.repeatState, 0);
  EXPECT_EQ(data.cleanState, 0);
  EXPECT_EQ(data.runMarker, 2);
  EXPECT_EQ(data.trackedButton, 0);
}

TEST(ReplicaSequenceData, CodesAreTheRecordsValues) {
  EXPECT_EQ(ripplefold::kButtonUp, 0);
  EXPECT_EQ(ripplefold::kButtonPressed, 1);
  EXPECT_EQ(ripplefold::kTrackNone, 0);
  EXPECT_EQ(ripplefold::kTrackRepeat, 1);
  EXPECT_EQ(ripplefold::kTrackClean, 2);
  EXPECT_EQ(ripplefold::kRunMarkerRunning, 0);
  EXPECT_EQ(ripplefold::kRunMarkerIdle, 2);
}

} // namespace
