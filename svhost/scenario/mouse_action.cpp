#include "mouse_action.h"

#include "host/host.h"
#include "json_check.h"
#include "ui/control_event.h"

namespace svhost {

EffectInstance& ControlEffect(const ActionSource& src) {
  EffectInstance& fx = ActionEffect(src);
  const Member effect = FindMember(src.spec, src.path, "effect");
  const std::string path = effect ? effect.path : KeyPath(src.path, "layer");
  if (CustomControlIndex(fx) < 0)
    throw ScenarioError(path, "the effect has no custom control (no parameter with PF_PUI_CONTROL)");
  if (!WantsEffectPanelEvents(fx))
    throw ScenarioError(path, "the effect did not register for custom-UI events in the effect panel");
  return fx;
}

ActionRun ParseMouseAction(const ActionSource& src, MouseStep step) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "x", "y"}, {"layer", "x", "y"});
  EffectInstance* fx = &ControlEffect(src);
  PF_Point at{};
  ReadRequired(src.spec, src.path, "x", -32768, 32767, &at.h);
  ReadRequired(src.spec, src.path, "y", -32768, 32767, &at.v);
  return [fx, at, step](ActionContext& ctx) { step(ctx.host, *fx, at); };
}

} // namespace svhost
