/*
 * Turns mouse actions on an effect's custom control into PF_Cmd_EVENT sends, each built in a
 * ControlEvent that lives only for that send. Between calls, a press is kept in host.ui().press
 * along with its drag request and four continue_refcon values, which are handed to every drag and
 * copied back afterwards. PressControl must come first; DragControl and ReleaseControl otherwise
 * only warn, and ReleaseControl clears the press. After each event, a draw follows when the effect
 * asked for one.
 */
#include "control_events.h"

#include "control_event.h"

#include <algorithm>
#include <iterator>

#include "host/host.h"
#include "plugin/plugin.h"

namespace svhost {

namespace {

PF_Rect PanelRect(Host& host) {
  const PanelFrame& f = host.project().panel;
  return PF_Rect{f.left, f.top, f.right, f.bottom};
}

DRAWBOT_ColorRGBA BackgroundRgba(const UiState& ui) {
  // 16-bit components become 0 to 1: the default 35 * 257 = 8995 gives about 0.137.
  return DRAWBOT_ColorRGBA{ui.background.red / 65535.0f, ui.background.green / 65535.0f, ui.background.blue / 65535.0f,
                           1.0f};
}

std::string Who(const EffectInstance& fx, const char* event) {
  return fx.plugin->MatchName() + " (EVENT " + event + "): ";
}

// Sends the event, then the draw event that the effect's requests call for.
void SendAndRedraw(Host& host, EffectInstance& fx, ControlEvent& event) {
  // The list is cleared before and after the send, so only requests made during this event decide
  // the redraw and none carry over to the next one.
  host.ui().invalidations.clear();
  host.Send(fx, PF_Cmd_EVENT, nullptr, &event.Extra());
  const bool redraw = !host.ui().invalidations.empty() || (event.Extra().evt_out_flags & PF_EO_UPDATE_NOW);
  host.ui().invalidations.clear();
  if (redraw) DrawControl(host, fx);
}

// The press that a drag or release of `fx` continues, or null (with a
// message saying why the mouse action is skipped).
MousePress* PressToContinue(Host& host, const EffectInstance& fx, const char* action) {
  std::optional<MousePress>& press = host.ui().press;
  if (!press) {
    host.Warn(std::string(action) + " skipped: the mouse is not pressed on a custom control");
    return nullptr;
  }
  if (press->instance != &fx) {
    host.Warn(std::string(action) + " skipped: the mouse was pressed on another effect's control");
    return nullptr;
  }
  // Points into host.ui().press and stays valid only until the press is reset.
  return &*press;
}

void SendDrag(Host& host, EffectInstance& fx, MousePress& press, PF_Point at, bool last) {
  ControlEvent event(host, fx, PF_Event_DRAG, PanelRect(host));
  PF_DoClickEventInfo& drag = event.Extra().u.do_click;
  drag.screen_point = at;
  drag.num_clicks = 1;
  drag.send_drag = true;
  drag.last_time = last;
  // The values from the click or the previous drag go in, and the effect's updated ones are copied
  // back after the send; clearing send_drag stops further drags.
  std::copy(std::begin(press.continueRefcon), std::end(press.continueRefcon), drag.continue_refcon);
  SendAndRedraw(host, fx, event);
  std::copy(std::begin(drag.continue_refcon), std::end(drag.continue_refcon), press.continueRefcon);
  press.sendDrag = drag.send_drag != 0;
}

} // namespace

void PressControl(Host& host, EffectInstance& fx, PF_Point at) {
  if (host.ui().press) {
    host.Warn("press while the mouse is already pressed: the earlier press ends without a release event");
    // The new press is stored only after its click event has been sent, so no press is held during
    // that event.
    host.ui().press.reset();
  }
  ControlEvent event(host, fx, PF_Event_DO_CLICK, PanelRect(host));
  PF_DoClickEventInfo& click = event.Extra().u.do_click;
  click.screen_point = at;
  click.num_clicks = 1;
  SendAndRedraw(host, fx, event);
  MousePress press;
  press.instance = &fx;
  press.sendDrag = click.send_drag != 0;
  std::copy(std::begin(click.continue_refcon), std::end(click.continue_refcon), press.continueRefcon);
  host.ui().press = press;
}

void DragControl(Host& host, EffectInstance& fx, PF_Point at) {
  MousePress* press = PressToContinue(host, fx, "drag");
  if (!press) return;
  if (!press->sendDrag) {
    host.Warn("drag skipped: the effect did not ask for drag events");
    return;
  }
  SendDrag(host, fx, *press, at, false);
}

void ReleaseControl(Host& host, EffectInstance& fx, PF_Point at) {
  MousePress* press = PressToContinue(host, fx, "release");
  if (!press) return;
  if (press->sendDrag) SendDrag(host, fx, *press, at, true);
  host.ui().press.reset();
}

void ClickControl(Host& host, EffectInstance& fx, PF_Point at) {
  PressControl(host, fx, at);
  // PressControl always leaves a press set, so it is read directly. The release sends the final
  // drag only if the effect still asks for drags.
  MousePress* press = &*host.ui().press;
  if (press->sendDrag) SendDrag(host, fx, *press, at, false);
  ReleaseControl(host, fx, at);
}

std::unique_ptr<DrawingSession> DrawControl(Host& host, EffectInstance& fx) {
  UiState& ui = host.ui();
  const PF_Rect frame = PanelRect(host);
  ControlEvent event(host, fx, PF_Event_DRAW, frame);
  event.Extra().u.draw.update_rect = frame;
  event.Extra().u.draw.depth = 32;
  auto session = std::make_unique<DrawingSession>(&ui.nextDrawbotNumber, event.Context(), frame, BackgroundRgba(ui));
  // The previous draw session is restored afterwards, so a draw sent from inside another draw does
  // not lose the outer one.
  DrawingSession* outer = ui.drawing;
  ui.drawing = session.get();
  host.Send(fx, PF_Cmd_EVENT, nullptr, &event.Extra());
  ui.drawing = outer;
  ui.invalidations.clear(); // a redraw asked for while drawing is this very draw
  // Each problem the session found is reported as a warning, prefixed with the effect's match name
  // and the event.
  for (const std::string& problem : session->Leftovers()) host.Warn(Who(fx, "draw") + problem);
  return session;
}

} // namespace svhost
