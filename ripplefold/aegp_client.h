// Ripplefold's sign-on as an AEGP client, which lets it run an idle hook.
#pragma once

#include "aegp_suites.h"
#include "pf_effect.h"

namespace ripplefold {

// The plug-in ID the host returns at registration: one process-wide value,
// written once at global setup and read by the idle hook. Every other AEGP
// call of the effect passes plug-in ID 0.
extern AEGP_PluginID echoPluginId;

// Registers the AEGP client (global refcon: the basic suite, name
// kEffectName) and then the copy-visibility idle hook. A refused
// registration is returned and the hook is not registered; otherwise the
// hook registration's result. Throws PF_Err (516) when a suite is missing.
PF_Err RegisterAegpClient(PF_InData* in_data);

} // namespace ripplefold
