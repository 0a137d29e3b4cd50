// The AEGP idle hook that keeps the copies' video switch in step with their
// source layer's while the effect's Copy Visibility checkbox is on.
#pragma once

#include "aegp_suites.h"

namespace ripplefold {

// How long the host may sleep before calling the hook again.
constexpr A_long kIdleMaxSleepMs = 1000;

// Registered once at global setup. global_refcon is the basic suite given at
// registration; the idle refcon is not used.
A_Err CopyVisibilityIdleHook(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon refcon, A_long* max_sleepPL);

} // namespace ripplefold
