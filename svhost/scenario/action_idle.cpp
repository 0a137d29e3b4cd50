// "idle": the host has nothing to do for a while, so it calls every
// registered idle hook `count` times (default once).
#include "actions.h"
#include "host/host.h"
#include "json_check.h"

namespace svhost {

ActionRun ParseIdleAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "count"});
  long long count = 1;
  ReadOptional(src.spec, src.path, "count", 1, 1000000, &count);
  return [count](ActionContext& ctx) { ctx.host.RunIdle(count); };
}

} // namespace svhost
