#include "mouse_action.h"

#include "host/host.h"
#include "json_check.h"
#include "ui/control_event.h"

namespace svhost {

EffectInstance& ControlEffect(const ActionSource& src) {
  EffectInstance& fx = ActionEffect(src);
  const std::string path = src.spec.contains("effect") ? KeyPath(src.path, "effect") : KeyPath(src.path, "layer");
  if (CustomControlIndex(fx) < 0)
    throw ScenarioError(path, "the effect has no custom control (no parameter with PF_PUI_CONTROL)");
  if (!WantsEffectPanelEvents(fx))
    throw ScenarioError(path, "the effect did not register for custom-UI events in the effect panel");
  return fx;
}

A_Time ActionTime(const ActionSource& src, const EffectInstance& fx) {
  const FrameRate& rate = fx.layer->comp->rate;
  if (!src.spec.contains("time")) return A_Time{0, A_u_long(rate.num)};
  return ReadTime(src.spec["time"], KeyPath(src.path, "time"), rate, false);
}

ActionRun ParseMouseAction(const ActionSource& src, MouseStep step) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "x", "y", "time"}, {"layer", "x", "y"});
  EffectInstance* fx = &ControlEffect(src);
  const PF_Point at{A_long(ReadInteger(src.spec["x"], KeyPath(src.path, "x"), -32768, 32767)),
                    A_long(ReadInteger(src.spec["y"], KeyPath(src.path, "y"), -32768, 32767))};
  const A_Time time = ActionTime(src, *fx);
  return [fx, at, step, time](ActionContext& ctx) {
    ctx.host.SetCurrentTime(time);
    step(ctx.host, *fx, at);
  };
}

} // namespace svhost
