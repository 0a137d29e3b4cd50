// What the actions on an effect's custom control share: the effect, which
// must draw a custom control in the effect panel, and the mouse point.
#pragma once

#include "actions.h"
#include "pf_effect.h"

namespace svhost {

// The effect an action names; a scenario error when it has no custom
// control in the effect panel.
EffectInstance& ControlEffect(const ActionSource& src);

using MouseStep = void (*)(Host& host, EffectInstance& fx, PF_Point at);

// An action {"do", "layer", "effect", "x", "y", "time"} that performs `step`
// at the point (x, y), in window pixels of the control, with the
// composition's current time at "time" (default 0).
ActionRun ParseMouseAction(const ActionSource& src, MouseStep step);

// The action's optional "time" (composition time of the effect's layer),
// 0 when absent.
A_Time ActionTime(const ActionSource& src, const EffectInstance& fx);

} // namespace svhost
