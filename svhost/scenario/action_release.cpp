// "release": the mouse button comes up, ending a press on an effect's custom control.
#include "mouse_action.h"
#include "ui/control_events.h"

namespace svhost {

ActionRun ParseReleaseAction(const ActionSource& src) { return ParseMouseAction(src, ReleaseControl); }

} // namespace svhost
