/*
 * Keeps the host's registry of AEGP clients and their idle hooks in two vectors linked by plug-in
 * ID. Register hands out IDs from a counter, AddIdleHook accepts only IDs that Find knows, and
 * Forget drops a plug-in's hooks before its clients, because a hook's owner is looked up through
 * the clients.
 */
#include "aegp_clients.h"

#include <algorithm>

namespace svhost {

AEGP_PluginID AegpClients::Register(LoadedPlugin& plugin, const std::string& name, AEGP_GlobalRefcon global_refcon) {
  // IDs only rise and are not reused, even after Forget removes a client.
  clients_.push_back(AegpClient{nextId_++, name, global_refcon, &plugin});
  return clients_.back().id;
}

const AegpClient* AegpClients::Find(AEGP_PluginID id) const {
  for (const auto& c : clients_)
    if (c.id == id) return &c;
  return nullptr;
}

bool AegpClients::AddIdleHook(AEGP_PluginID id, AEGP_IdleHook function, AEGP_IdleRefcon refcon) {
  if (!function || !Find(id)) return false;
  IdleHook hook;
  hook.pluginId = id;
  hook.function = function;
  hook.refcon = refcon;
  hooks_.push_back(hook);
  return true;
}

void AegpClients::Forget(const LoadedPlugin& plugin) {
  auto owned_by_plugin = [&](AEGP_PluginID id) {
    const AegpClient* c = Find(id);
    return c && c->plugin == &plugin;
  };
  hooks_.erase(
      std::remove_if(hooks_.begin(), hooks_.end(), [&](const IdleHook& h) { return owned_by_plugin(h.pluginId); }),
      hooks_.end());
  clients_.erase(
      std::remove_if(clients_.begin(), clients_.end(), [&](const AegpClient& c) { return c.plugin == &plugin; }),
      clients_.end());
}

} // namespace svhost
