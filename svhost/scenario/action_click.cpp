// "click": a press, one drag at the same point and the release there.
#include "mouse_action.h"
#include "ui/control_events.h"

namespace svhost {

ActionRun ParseClickAction(const ActionSource& src) { return ParseMouseAction(src, ClickControl); }

} // namespace svhost
