#include "aegp_client.h"

#include <cstdint>

#include "copy_visibility_hook.h"
#include "effect_identity.h"
#include "suite_acquire.h"

namespace ripplefold {

AEGP_PluginID echoPluginId = 0;

PF_Err RegisterAegpClient(PF_InData* in_data) {
  ScopedSuites suites(in_data->pica_basicP);
  auto* utility = suites.Get<AEGP_UtilitySuite3>(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3);
  // The host hands the global refcon, the basic suite, back to the idle hook
  // on every call; the hook acquires its suites through it.
  if (A_Err err = utility->AEGP_RegisterWithAEGP(in_data->pica_basicP, kEffectName, &echoPluginId)) return err;

  auto* registry = suites.Get<AEGP_RegisterSuite6>(kAEGPRegisterSuite, kAEGPRegisterSuiteVersion6);
  auto* hook_refcon = reinterpret_cast<AEGP_IdleRefcon>(static_cast<intptr_t>(echoPluginId));
  return registry->AEGP_RegisterIdleHook(echoPluginId, CopyVisibilityIdleHook, hook_refcon);
}

} // namespace ripplefold
