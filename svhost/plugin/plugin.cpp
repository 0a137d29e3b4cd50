/*
 * Opens a plug-in library and checks it against its PiPL before finding the entry point, closing
 * the library again on each failure after it was opened and throwing HostError. CopyDeclaredParam
 * and RepointParamTexts keep a parameter's texts in host strings that its definition points at.
 */
#include "plugin.h"

#include <cstring>

#include "host/host.h"
#include "library.h"

namespace svhost {

void OpenPluginLibrary(LoadedPlugin& plugin) {
  if (const std::string foreign = ForeignLibraryProblem(plugin.path); !foreign.empty())
    throw HostError(plugin.path + ": " + foreign);
  std::string why;
  // On Windows the PiPL is a resource of the loaded module; on Linux it is
  // read from the file, before anything of the library runs.
  if (kPiplFromLoadedModule) {
    plugin.library = PluginLibrary::Open(plugin.path, &why);
    if (!plugin.library.IsOpen()) throw HostError(plugin.path + ": cannot load: " + why);
  }
  try {
    plugin.pipl = ReadModulePipl(plugin.library.Handle(), plugin.path);
  } catch (const PiplError& e) {
    ClosePluginLibrary(plugin);
    throw HostError(e.what());
  }
  // The PiPL's "8664" property names the exported entry function, and "kind" must be "eFKT" for an
  // effect.
  const std::string entry_name = plugin.pipl.Text("8664");
  std::string refusal;
  if (plugin.pipl.Text("kind") != "eFKT")
    refusal = plugin.path + ": PiPL kind is '" + plugin.pipl.Text("kind") + "', not an effect (eFKT)";
  else if (entry_name.empty())
    refusal = plugin.path + ": PiPL names no entry point (8664)";
  if (!refusal.empty()) {
    ClosePluginLibrary(plugin);
    throw HostError(refusal);
  }
  // Where the PiPL was read from the file, the library is loaded only now, once the checks have
  // passed.
  if (!plugin.library.IsOpen()) {
    plugin.library = PluginLibrary::Open(plugin.path, &why);
    if (!plugin.library.IsOpen()) throw HostError(plugin.path + ": cannot load: " + why);
  }
  plugin.entry = reinterpret_cast<PF_EffectEntry>(plugin.library.Symbol(entry_name));
  if (!plugin.entry) {
    ClosePluginLibrary(plugin);
    throw HostError(plugin.path + ": the entry point '" + entry_name + "' named by its PiPL is not exported");
  }
}

void ClosePluginLibrary(LoadedPlugin& plugin) {
  plugin.library.Close();
  plugin.entry = nullptr;
}

// Only popup and checkbox definitions hold text pointers; after a ParamState is copied they still
// point into the source's strings until they are repointed.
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
  // A null text leaves the string empty, so the definition then points at an empty string rather
  // than at null.
  RepointParamTexts(p);
  return p;
}

const char* ParamTypeName(PF_ParamType type) {
  static const char* const kNames[] = {"LAYER",        "SLIDER",         "FIX_SLIDER", "ANGLE",       "CHECKBOX",
                                       "COLOR",        "POINT",          "POPUP",      "CUSTOM",      "NO_DATA",
                                       "FLOAT_SLIDER", "ARBITRARY_DATA", "PATH",       "GROUP_START", "GROUP_END",
                                       "BUTTON",       "RESERVED2",      "RESERVED3",  "POINT_3D"};
  // A type's number is its position in the table, so 7 gives "POPUP"; a negative or larger number
  // gives null.
  if (type < 0 || type >= PF_ParamType(sizeof kNames / sizeof kNames[0])) return nullptr;
  return kNames[type];
}

} // namespace svhost
