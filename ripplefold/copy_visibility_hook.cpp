#include "copy_visibility_hook.h"

namespace ripplefold {

// For now the hook only paces itself; following the source layer's
// visibility comes with the layer scan.
A_Err CopyVisibilityIdleHook(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon refcon, A_long* max_sleepPL) {
  *max_sleepPL = kIdleMaxSleepMs;
  return 0;
}

} // namespace ripplefold
