// "AEGP Utility Suite" 3: a plug-in signs on as an AEGP client and gets the
// plug-in ID its other AEGP calls and hooks go by. Undo groups succeed (the
// host keeps no undo history); the rest is not offered.
#include "host/host.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPUtilitySuite;
constexpr int kVersion = kAEGPUtilitySuiteVersion3;

A_Err Unsupported(const char* fn) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, json::object(), PF_Err_INVALID_CALLBACK);
  return PF_Err_INVALID_CALLBACK;
}

// The client belongs to the plug-in that is calling: registration happens
// inside one of its commands.
A_Err RegisterWithAEGP(AEGP_GlobalRefcon global_refcon, const A_char* name, AEGP_PluginID* plugin_id) {
  Host& host = *CurrentHost();
  CommandContext* caller = host.Caller();
  json args = {{"name", name ? name : ""}};
  A_Err err = PF_Err_NONE;
  if (!caller || !name || !plugin_id) {
    err = PF_Err_BAD_CALLBACK_PARAM;
  } else {
    *plugin_id = host.aegp().Register(*caller->plugin, name, global_refcon);
    args["pluginId"] = *plugin_id;
  }
  host.TraceCall("suite", kSuite, kVersion, "AEGP_RegisterWithAEGP", args, err);
  return err;
}

A_Err StartUndoGroup(const A_char* undo_name) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, "AEGP_StartUndoGroup", {{"name", undo_name ? undo_name : ""}},
                           PF_Err_NONE);
  return PF_Err_NONE;
}

A_Err EndUndoGroup() {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, "AEGP_EndUndoGroup", json::object(), PF_Err_NONE);
  return PF_Err_NONE;
}

const AEGP_UtilitySuite3 kTable = {
    [](AEGP_PluginID, const A_char*) { return Unsupported("AEGP_ReportInfo"); },
    [](A_short*, A_short*) { return Unsupported("AEGP_GetDriverPluginInitFuncVersion"); },
    [](A_short*, A_short*) { return Unsupported("AEGP_GetDriverImplementationVersion"); },
    [](void*) { return Unsupported("AEGP_StartQuietErrors"); },
    [](A_Boolean, void*) { return Unsupported("AEGP_EndQuietErrors"); },
    [](A_long, A_char*, A_Err*) { return Unsupported("AEGP_GetLastErrorMessage"); },
    StartUndoGroup,
    EndUndoGroup,
    RegisterWithAEGP,
    [](void*) { return Unsupported("AEGP_GetMainHWND"); },
    [](A_Boolean) { return Unsupported("AEGP_ShowHideAllFloaters"); },
    [](void*) { return Unsupported("AEGP_PaintPalGetForeColor"); },
    [](void*) { return Unsupported("AEGP_PaintPalGetBackColor"); },
    [](const void*) { return Unsupported("AEGP_PaintPalSetForeColor"); },
    [](const void*) { return Unsupported("AEGP_PaintPalSetBackColor"); },
    [](A_Boolean*, void*) { return Unsupported("AEGP_CharPalGetFillColor"); },
    [](A_Boolean*, void*) { return Unsupported("AEGP_CharPalGetStrokeColor"); },
    [](const void*) { return Unsupported("AEGP_CharPalSetFillColor"); },
    [](const void*) { return Unsupported("AEGP_CharPalSetStrokeColor"); },
    [](A_Boolean*) { return Unsupported("AEGP_CharPalIsFillColorUIFrontmost"); },
    [](A_FpLong, A_Ratio*) { return Unsupported("AEGP_ConvertFpLongToHSFRatio"); },
    [](A_Ratio, A_FpLong*) { return Unsupported("AEGP_ConvertHSFRatioToFpLong"); },
    []() { return Unsupported("AEGP_CauseIdleRoutinesToBeCalled"); },
};

} // namespace

void RegisterAegpUtilitySuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
