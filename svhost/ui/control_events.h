// A user working the mouse over an effect's custom control in the effect
// panel, and the host's redraws of the control.
//
// A press sends PF_Event_DO_CLICK. Drag events (PF_Event_DRAG) follow only
// when the click event asked for them (send_drag); the release is the last
// drag event (last_time set) and ends the press. Without drag requests a
// release just ends the press. After every event the host honours the
// redraw requests it received: when the effect invalidated the control
// (PF_InvalidateRect) or set PF_EO_UPDATE_NOW, a draw event follows.
// Points are window pixels. Mouse actions that cannot happen (a drag with no
// press, a press on another control) are skipped with a message.
#pragma once

#include <memory>

#include "drawbot/drawing_session.h"
#include "pf_effect.h"
#include "project/model.h"

namespace svhost {

class Host;

void PressControl(Host& host, EffectInstance& fx, PF_Point at);
void DragControl(Host& host, EffectInstance& fx, PF_Point at);
void ReleaseControl(Host& host, EffectInstance& fx, PF_Point at);
// A press, one drag at the same point and the release there.
void ClickControl(Host& host, EffectInstance& fx, PF_Point at);

// Sends a draw event and returns the session with what the control drew.
// Objects the effect did not release and states it did not restore are
// reported in the messages.
std::unique_ptr<DrawingSession> DrawControl(Host& host, EffectInstance& fx);

} // namespace svhost
