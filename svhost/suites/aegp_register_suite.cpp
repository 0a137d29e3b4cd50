// "AEGP Register Suite" 6: an AEGP client hands the host the hooks it wants
// called. The host calls idle hooks (see Host::RunIdle); no other kind of
// hook is offered.
#include "host/host.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// The suite name and version this table is registered under; kSite carries both into each call's
// trace.
constexpr const char* kSuite = kAEGPRegisterSuite;
constexpr int kVersion = kAEGPRegisterSuiteVersion6;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

A_Err Unsupported(const char* fn) noexcept {
  // Each hook this host does not offer is refused with PF_Err_INVALID_CALLBACK and traced under
  // its own name with no arguments.
  return Serve(kSite, fn, [&](HostCall& call) -> A_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

// Refused for a plug-in ID the host never handed out, and for no function.
A_Err SV_CALLCONV RegisterIdleHook(AEGP_PluginID plugin_id, AEGP_IdleHook idle_hook_func,
                                   AEGP_IdleRefcon refcon) noexcept {
  return Serve(kSite, "AEGP_RegisterIdleHook", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    // A false answer from AddIdleHook becomes PF_Err_BAD_CALLBACK_PARAM; the trace records the
    // plug-in ID either way.
    const A_Err err =
        host.aegp().AddIdleHook(plugin_id, idle_hook_func, refcon) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"pluginId", plugin_id}});
  });
}

// Aggregate initialization fills the suite's slots in declaration order, so each entry must stay
// in its place; each captureless lambda converts to its slot's function pointer, so its parameters
// must match that slot's type.
const AEGP_RegisterSuite6 kTable = {
    [](AEGP_PluginID, A_long, A_long, void*, void*) noexcept SV_CALLCONV {
      return Unsupported("AEGP_RegisterCommandHook");
    },
    [](AEGP_PluginID, void*, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_RegisterUpdateMenuHook"); },
    [](AEGP_PluginID, AEGP_DeathHook, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_RegisterDeathHook"); },
    [](AEGP_PluginID, void*, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_RegisterVersionHook"); },
    [](AEGP_PluginID, void*, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_RegisterAboutStringHook"); },
    [](AEGP_PluginID, void*, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_RegisterAboutHook"); },
    [](void*, void*, const A_char*, const A_char*, void*) noexcept SV_CALLCONV {
      return Unsupported("AEGP_RegisterArtisan");
    },
    [](AEGP_PluginID, void*, const void*, const void*) noexcept SV_CALLCONV { return Unsupported("AEGP_RegisterIO"); },
    RegisterIdleHook,
    [](void*, void*, const A_char*, const A_char*, void*) noexcept SV_CALLCONV {
      return Unsupported("AEGP_RegisterInteractiveArtisan");
    },
    [](const A_char*, const A_char*) noexcept SV_CALLCONV {
      return Unsupported("AEGP_RegisterPresetLocalizationString");
    },
};

} // namespace

void RegisterAegpRegisterSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
