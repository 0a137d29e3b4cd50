// The AEGP clients that plug-ins register with the host, and the idle hooks
// those clients ask the host to call while it has nothing else to do.
#pragma once

#include <string>
#include <vector>

#include "aegp_suites.h"

namespace svhost {

struct LoadedPlugin;

struct AegpClient {
  AEGP_PluginID id = 0;
  std::string name;                         // the bytes the plug-in gave
  AEGP_GlobalRefcon globalRefcon = nullptr; // handed back to the client's hooks
  LoadedPlugin* plugin = nullptr;           // whose code the client runs
};

struct IdleHook {
  AEGP_PluginID pluginId = 0;
  AEGP_IdleHook function = nullptr;
  AEGP_IdleRefcon refcon = nullptr;
};

class AegpClients {
 public:
  // The first plug-in ID handed out; the host never hands out 0, which the
  // plug-ins pass to mean "no client".
  static constexpr AEGP_PluginID kFirstPluginId = 100;

  // Registers a client of `plugin` and returns its new plug-in ID.
  AEGP_PluginID Register(LoadedPlugin& plugin, const std::string& name, AEGP_GlobalRefcon global_refcon);
  const AegpClient* Find(AEGP_PluginID id) const;

  // Adds an idle hook of a registered client; false for an unknown ID.
  bool AddIdleHook(AEGP_PluginID id, AEGP_IdleHook function, AEGP_IdleRefcon refcon);

  const std::vector<AegpClient>& Clients() const { return clients_; }
  std::vector<IdleHook>& IdleHooks() { return hooks_; }
  const std::vector<IdleHook>& IdleHooks() const { return hooks_; }

  // Drops the clients and hooks of a plug-in whose library is being closed:
  // their code and refcons are gone with it.
  void Forget(const LoadedPlugin& plugin);

 private:
  std::vector<AegpClient> clients_;
  std::vector<IdleHook> hooks_;
  AEGP_PluginID nextId_ = kFirstPluginId;
};

} // namespace svhost
