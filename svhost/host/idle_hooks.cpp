// The host at rest: the idle hooks of the AEGP clients are called one after
// another, outside any effect command, each with a context of its own so that
// its calls are traced as "IDLE" and its suite acquisitions are balanced.
#include <algorithm>

#include "host.h"

namespace svhost {

namespace {

IdleHookLog& LogFor(IdleLog& log, const IdleHook& hook, const AegpClient& client) {
  for (auto& entry : log.hooks)
    if (entry.pluginId == hook.pluginId && entry.function == hook.function && entry.refcon == hook.refcon) return entry;
  IdleHookLog entry;
  entry.pluginId = hook.pluginId;
  entry.client = client.name;
  entry.function = hook.function;
  entry.refcon = hook.refcon;
  log.hooks.push_back(entry);
  return log.hooks.back();
}

} // namespace

A_long Host::CallIdleHook(const IdleHook& hook) {
  // Hooks are only kept for registered clients, and go with them.
  const AegpClient* client = aegp_.Find(hook.pluginId);
  CommandContext ctx;
  ctx.plugin = client->plugin;
  ctx.cmd = kIdleCall;
  ctx.cmdName = "IDLE";
  ctx.owner = client->plugin->owner;
  A_long max_sleep = kDefaultIdleSleepMs;
  ctx.locksAtStart = handles_.LockCounts();
  CommandContext* previous = idle_;
  idle_ = &ctx;
  A_Err err = 0;
  try {
    err = hook.function(client->globalRefcon, hook.refcon, &max_sleep);
  } catch (...) {
    Warn(client->plugin->MatchName() + ": an exception left the idle hook");
    err = PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  idle_ = previous;
  FinishCommand(ctx, err);

  IdleHookLog& entry = LogFor(idleLog_, hook, *client);
  ++entry.calls;
  entry.maxSleep = max_sleep;
  entry.result = err;
  ++idleLog_.calls;
  return max_sleep;
}

void Host::RunIdle(long long rounds) {
  for (long long round = 0; round < rounds; ++round) {
    // A hook may register another: this round calls those registered before it.
    const std::vector<IdleHook> hooks = aegp_.IdleHooks();
    std::optional<A_long> shortest;
    for (const IdleHook& hook : hooks) {
      const A_long asked = CallIdleHook(hook);
      shortest = shortest ? std::min(*shortest, asked) : asked;
    }
    if (shortest) idleLog_.maxSleep = shortest;
  }
}

} // namespace svhost
