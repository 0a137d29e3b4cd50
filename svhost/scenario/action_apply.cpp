// "apply" and "button": press a button of an effect's command row by name,
// where a user clicks it. {"do": "apply", "layer": "Viz"} is the click at the
// middle of Wavecrest's "Apply" in the control's frame, with the same
// keyframes as that click; {"do": "button", "layer": "Card", "button":
// "repeat"} presses Ripplefold's Repeat ("clean": Clean).
#include "actions.h"
#include "host/host.h"
#include "json_check.h"
#include "keys/command_row.h"
#include "mouse_action.h"

namespace svhost {

namespace {

// `fallback` is the button pressed when the action names none (none: "button"
// is required).
ActionRun ParseButtonPress(const ActionSource& src, const char* fallback) {
  if (fallback)
    CheckKeys(src.spec, src.path, {"do", "layer", "effect", "button", "time"}, {"layer"});
  else
    CheckKeys(src.spec, src.path, {"do", "layer", "effect", "button", "time"}, {"layer", "button"});
  EffectInstance* fx = &ControlEffect(src);
  const std::string match_name = fx->plugin->MatchName();
  const Member button_key = FindMember(src.spec, src.path, "button");
  const std::string name = button_key ? ReadString(*button_key, button_key.path) : fallback;
  const CommandButton* button = FindCommandButton(match_name, name);
  if (!button) {
    const std::string names = CommandButtonNames(match_name);
    const Member effect = FindMember(src.spec, src.path, "effect");
    const std::string path = button_key ? button_key.path : effect ? effect.path : KeyPath(src.path, "layer");
    throw ScenarioError(path,
                        names.empty() ? "the effect (" + match_name + ") has no command row of named buttons"
                                      : "the effect's buttons are " + names,
                        name);
  }
  const A_Time time = ActionTime(src, *fx);
  return [fx, button, time](ActionContext& ctx) {
    ctx.host.SetCurrentTime(time);
    PressCommandButton(ctx.host, *fx, *button);
  };
}

} // namespace

ActionRun ParseApplyAction(const ActionSource& src) { return ParseButtonPress(src, "apply"); }
ActionRun ParseButtonAction(const ActionSource& src) { return ParseButtonPress(src, nullptr); }

} // namespace svhost
