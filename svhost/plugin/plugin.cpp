#include "plugin.h"

#include <cstring>
#include <dlfcn.h>

#include "host/host.h"

namespace svhost {

void OpenPluginLibrary(LoadedPlugin& plugin) {
  try {
    plugin.pipl = ReadPluginPipl(plugin.path);
  } catch (const PiplError& e) {
    throw HostError(e.what());
  }
  if (plugin.pipl.Text("kind") != "eFKT")
    throw HostError(plugin.path + ": PiPL kind is '" + plugin.pipl.Text("kind") + "', not an effect (eFKT)");
  const std::string entry_name = plugin.pipl.Text("8664");
  if (entry_name.empty()) throw HostError(plugin.path + ": PiPL names no entry point (8664)");
  plugin.library = dlopen(plugin.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin.library) {
    const char* why = dlerror();
    throw HostError(plugin.path + ": cannot load: " + (why ? why : "unknown error"));
  }
  plugin.entry = reinterpret_cast<PF_EffectEntry>(dlsym(plugin.library, entry_name.c_str()));
  if (!plugin.entry) {
    ClosePluginLibrary(plugin);
    throw HostError(plugin.path + ": the entry point '" + entry_name + "' named by its PiPL is not exported");
  }
}

void ClosePluginLibrary(LoadedPlugin& plugin) {
  if (plugin.library) dlclose(plugin.library);
  plugin.library = nullptr;
  plugin.entry = nullptr;
}

void RepointParamTexts(ParamState& p) {
  if (p.def.param_type == PF_Param_POPUP) p.def.u.pd.u_names = p.popupItems.c_str();
  if (p.def.param_type == PF_Param_CHECKBOX) p.def.u.bd.u_name = p.checkboxText.c_str();
}

ParamState CopyDeclaredParam(const PF_ParamDef& def) {
  ParamState p;
  p.def = def;
  p.nameBytes.assign(def.name, strnlen(def.name, sizeof def.name));
  if (def.param_type == PF_Param_POPUP && def.u.pd.u_names) p.popupItems = def.u.pd.u_names;
  if (def.param_type == PF_Param_CHECKBOX && def.u.bd.u_name) p.checkboxText = def.u.bd.u_name;
  p.uiFlags = def.ui_flags;
  RepointParamTexts(p);
  return p;
}

const char* ParamTypeName(PF_ParamType type) {
  static const char* const kNames[] = {"LAYER",          "SLIDER",      "FIX_SLIDER",  "ANGLE",     "CHECKBOX",
                                       "COLOR",          "POINT",       "POPUP",       "CUSTOM",    "NO_DATA",
                                       "FLOAT_SLIDER",   "ARBITRARY_DATA", "PATH",     "GROUP_START", "GROUP_END",
                                       "BUTTON",         "RESERVED2",   "RESERVED3",   "POINT_3D"};
  if (type < 0 || type >= PF_ParamType(sizeof kNames / sizeof kNames[0])) return nullptr;
  return kNames[type];
}

} // namespace svhost
