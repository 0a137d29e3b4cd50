// The effect's identity and the commands that make and drop its per-instance
// record.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

constexpr A_long kOutFlags = 0x04108015; // the same value stands in the PiPL
constexpr A_u_long kVersion = PF_VERSION(1, 2, 1, PF_Stage_RELEASE, 0);
extern const char* const kDisplayName;
extern const char* const kDescription;

PF_Err About(PF_InData* in_data, PF_OutData* out_data);
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);

// Makes a fresh record (setup, and re-setup when the host hands in none).
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data);
// Flatten and set-down both discard the record: nothing of it is saved.
PF_Err SequenceDiscard(PF_InData* in_data, PF_OutData* out_data);

} // namespace wavecrest
