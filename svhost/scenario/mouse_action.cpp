/*
 * Shared parsing for the mouse actions on an effect's custom control. ControlEffect finds the
 * named effect and refuses one without a custom control or without effect-panel event
 * registration. ParseMouseAction checks keys and reads the point and time once, at load. It
 * returns a closure that, when run, sets the host's current time and then calls the given step
 * with the effect and point.
 */
#include "mouse_action.h"

#include "host/host.h"
#include "json_check.h"
#include "ui/control_event.h"

namespace svhost {

EffectInstance& ControlEffect(const ActionSource& src) {
  EffectInstance& fx = ActionEffect(src);
  const Member effect = FindMember(src.spec, src.path, "effect");
  // Problems are reported at the "effect" key when it was given, and otherwise at "layer", the key
  // that chose the effect.
  const std::string path = effect ? effect.path : KeyPath(src.path, "layer");
  if (CustomControlIndex(fx) < 0)
    throw ScenarioError(path, "the effect has no custom control (no parameter with PF_PUI_CONTROL)");
  if (!WantsEffectPanelEvents(fx))
    throw ScenarioError(path, "the effect did not register for custom-UI events in the effect panel");
  return fx;
}

A_Time ActionTime(const ActionSource& src, const EffectInstance& fx) {
  const FrameRate& rate = fx.layer->comp->rate;
  // The default is time 0 on the composition's scale, rate.num, which an optional "time" then
  // replaces.
  A_Time time{0, A_u_long(rate.num)};
  ReadOptional(src.spec, src.path, "time", rate, false, &time);
  return time;
}

ActionRun ParseMouseAction(const ActionSource& src, MouseStep step) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "x", "y", "time"}, {"layer", "x", "y"});
  EffectInstance* fx = &ControlEffect(src);
  PF_Point at{};
  // Both coordinates are limited to the signed 16-bit range -32768 to 32767.
  ReadRequired(src.spec, src.path, "x", -32768, 32767, &at.h);
  ReadRequired(src.spec, src.path, "y", -32768, 32767, &at.v);
  const A_Time time = ActionTime(src, *fx);
  // The effect is captured by pointer, so the closure relies on that EffectInstance still existing
  // when the action runs.
  return [fx, at, step, time](ActionContext& ctx) {
    ctx.host.SetCurrentTime(time);
    step(ctx.host, *fx, at);
  };
}

} // namespace svhost
