// "press": the mouse button goes down on an effect's custom control.
#include "mouse_action.h"
#include "ui/control_events.h"

namespace svhost {

ActionRun ParsePressAction(const ActionSource& src) { return ParseMouseAction(src, PressControl); }

} // namespace svhost
