// "drag": the pressed mouse moves over an effect's custom control.
#include "mouse_action.h"
#include "ui/control_events.h"

namespace svhost {

ActionRun ParseDragAction(const ActionSource& src) { return ParseMouseAction(src, DragControl); }

} // namespace svhost
