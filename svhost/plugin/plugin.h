// A plug-in library the host has opened: its PiPL, entry point, what global
// setup answered, and the parameters it declared.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf_effect.h"
#include "pipl/pipl.h"
#include "plugin_library.h"
#include "project/model.h"

namespace svhost {

struct LoadedPlugin {
  std::string path;
  PluginLibrary library;
  PF_EffectEntry entry = nullptr;
  Pipl pipl;
  int owner = 0;           // handle owner id of the plug-in's global commands
  A_long installedKey = 0; // the host's key for the installed effect, from 1

  PF_Err globalSetupResult = PF_Err_NONE;
  PF_OutFlags outFlags = 0;
  PF_OutFlags2 outFlags2 = 0;
  A_u_long version = 0;
  PF_Handle globalData = nullptr;
  std::string aboutText; // return_msg of the last PF_Cmd_ABOUT

  PF_Err paramsSetupResult = PF_Err_NONE;
  A_long numParams = 0;           // out_data->num_params of parameter setup
  std::vector<ParamState> params; // declared, index 0 the input layer
  std::optional<PF_CustomUIInfo> customUI;
  bool paramsSetUp = false;

  bool Usable() const { return globalSetupResult == PF_Err_NONE && paramsSetupResult == PF_Err_NONE && paramsSetUp; }
  std::string MatchName() const { return pipl.Text("eMNA"); }
};

// Opens the library and finds the entry point the PiPL names. Throws
// HostError naming the file when it cannot.
void OpenPluginLibrary(LoadedPlugin& plugin);
// Closes the library; the entry point is gone with it.
void ClosePluginLibrary(LoadedPlugin& plugin);

// A declared parameter copied into host storage: its texts are the host's own
// copies, and the copy's pointers point at them.
ParamState CopyDeclaredParam(const PF_ParamDef& def);
// Points a ParamState's definition at its own texts again (after a copy).
void RepointParamTexts(ParamState& p);

const char* ParamTypeName(PF_ParamType type);

} // namespace svhost
