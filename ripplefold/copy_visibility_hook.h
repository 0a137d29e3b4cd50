// The AEGP idle hook that keeps the copies' video switch in step with their
// source layer's while the effect's Copy Visibility checkbox is on.
#pragma once

#include "aegp_suites.h"

namespace ripplefold {

// How long the host may sleep before calling the hook again.
constexpr A_long kIdleMaxSleepMs = 1000;

// What the hook answers when the host cannot supply a suite (or anything
// else goes wrong inside it): it never lets an exception reach the host.
constexpr A_Err kIdleHookFailed = 1;

// Registered once at global setup. global_refcon is the basic suite given at
// registration; the idle refcon is not used. Looks at the composition of the
// active layer: every layer there carrying an instance of this effect with
// the checkbox on gets its copies' video switch set to its own.
A_Err SV_CALLCONV CopyVisibilityIdleHook(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon refcon,
                                         A_long* max_sleepPL) noexcept;

} // namespace ripplefold
