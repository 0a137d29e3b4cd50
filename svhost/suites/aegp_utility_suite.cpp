// "AEGP Utility Suite" 3: a plug-in signs on as an AEGP client and gets the
// plug-in ID its other AEGP calls and hooks go by. Undo groups succeed (the
// host keeps no undo history); the rest is not offered.
#include "host/host.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPUtilitySuite;
constexpr int kVersion = kAEGPUtilitySuiteVersion3;
// Each call's trace is tagged with this suite's name and version 3.
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// Answers each function the table does not implement with PF_Err_INVALID_CALLBACK and an empty
// trace argument object.
A_Err Unsupported(const char* fn) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> A_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

// The client belongs to the plug-in that is calling: registration happens
// inside one of its commands.
A_Err SV_CALLCONV RegisterWithAEGP(AEGP_GlobalRefcon global_refcon, const A_char* name,
                                   AEGP_PluginID* plugin_id) noexcept {
  return Serve(kSite, "AEGP_RegisterWithAEGP", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    // With no calling command context there is no plug-in to attach the client to, so a null
    // caller is refused.
    CommandContext* caller = host.Caller();
    // The arguments are built before the checks, so a refused call is still traced with its name,
    // shown as an empty string when null.
    json args = {{"name", name ? name : ""}};
    A_Err err = PF_Err_NONE;
    // plugin_id is written only on success; a refused call leaves it as the caller had it.
    if (!caller || !name || !plugin_id) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      *plugin_id = host.aegp().Register(*caller->plugin, name, global_refcon);
      args["pluginId"] = *plugin_id;
    }
    return call.Done(err, args);
  });
}

A_Err SV_CALLCONV StartUndoGroup(const A_char* undo_name) noexcept {
  // Any name is accepted and a null one is traced as an empty string; nothing pairs this with
  // EndUndoGroup, so an end without a start also succeeds.
  return Serve(kSite, "AEGP_StartUndoGroup", [&](HostCall& call) -> A_Err {
    return call.Done(PF_Err_NONE, {{"name", undo_name ? undo_name : ""}});
  });
}

A_Err SV_CALLCONV EndUndoGroup() noexcept {
  return Serve(kSite, "AEGP_EndUndoGroup",
               [&](HostCall& call) -> A_Err { return call.Done(PF_Err_NONE, json::object()); });
}

// Entries follow the suite struct's field order, with StartUndoGroup, EndUndoGroup and
// RegisterWithAEGP in slots seven to nine; each stub's parameters match its slot's function
// pointer type.
const AEGP_UtilitySuite3 kTable = {
    [](AEGP_PluginID, const A_char*) noexcept SV_CALLCONV { return Unsupported("AEGP_ReportInfo"); },
    [](A_short*, A_short*) noexcept SV_CALLCONV { return Unsupported("AEGP_GetDriverPluginInitFuncVersion"); },
    [](A_short*, A_short*) noexcept SV_CALLCONV { return Unsupported("AEGP_GetDriverImplementationVersion"); },
    [](void*) noexcept SV_CALLCONV { return Unsupported("AEGP_StartQuietErrors"); },
    [](A_Boolean, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_EndQuietErrors"); },
    [](A_long, A_char*, A_Err*) noexcept SV_CALLCONV { return Unsupported("AEGP_GetLastErrorMessage"); },
    StartUndoGroup,
    EndUndoGroup,
    RegisterWithAEGP,
    [](void*) noexcept SV_CALLCONV { return Unsupported("AEGP_GetMainHWND"); },
    [](A_Boolean) noexcept SV_CALLCONV { return Unsupported("AEGP_ShowHideAllFloaters"); },
    [](void*) noexcept SV_CALLCONV { return Unsupported("AEGP_PaintPalGetForeColor"); },
    [](void*) noexcept SV_CALLCONV { return Unsupported("AEGP_PaintPalGetBackColor"); },
    [](const void*) noexcept SV_CALLCONV { return Unsupported("AEGP_PaintPalSetForeColor"); },
    [](const void*) noexcept SV_CALLCONV { return Unsupported("AEGP_PaintPalSetBackColor"); },
    [](A_Boolean*, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_CharPalGetFillColor"); },
    [](A_Boolean*, void*) noexcept SV_CALLCONV { return Unsupported("AEGP_CharPalGetStrokeColor"); },
    [](const void*) noexcept SV_CALLCONV { return Unsupported("AEGP_CharPalSetFillColor"); },
    [](const void*) noexcept SV_CALLCONV { return Unsupported("AEGP_CharPalSetStrokeColor"); },
    [](A_Boolean*) noexcept SV_CALLCONV { return Unsupported("AEGP_CharPalIsFillColorUIFrontmost"); },
    [](A_FpLong, A_Ratio*) noexcept SV_CALLCONV { return Unsupported("AEGP_ConvertFpLongToHSFRatio"); },
    [](A_Ratio, A_FpLong*) noexcept SV_CALLCONV { return Unsupported("AEGP_ConvertHSFRatioToFpLong"); },
    []() noexcept SV_CALLCONV { return Unsupported("AEGP_CauseIdleRoutinesToBeCalled"); },
};

} // namespace

void RegisterAegpUtilitySuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
