// events: random clicks, drags and releases on the effect's custom control,
// at random moments, each followed by the draw events the host owes; none
// may crash or leave a state the next draw cannot show (objects not
// released, states not restored: the host warns about those).
#include "check.h"
#include "ui/control_events.h"
#include "validation_session.h"

namespace svhost {

namespace {

enum class Gesture { kPress, kDrag, kRelease, kClick };

// What a user can do next: press or click when the button is up; drag (if
// the press asked for drags) or release while it is held.
Gesture NextGesture(ValidationSession& session) {
  const std::optional<MousePress>& press = session.host().ui().press;
  if (!press) return session.Uniform(0, 1) == 0 ? Gesture::kPress : Gesture::kClick;
  if (!press->sendDrag || session.Uniform(0, 3) == 0) return Gesture::kRelease;
  return Gesture::kDrag;
}

// A point over the control's frame, now and then a little outside it.
PF_Point RandomPoint(ValidationSession& session) {
  const PanelFrame& f = session.host().project().panel;
  return PF_Point{A_long(session.Uniform(f.left - 8, f.right + 8)), A_long(session.Uniform(f.top - 4, f.bottom + 4))};
}

const char* GestureName(Gesture g) {
  switch (g) {
    case Gesture::kPress: return "press";
    case Gesture::kDrag: return "drag";
    case Gesture::kRelease: return "release";
    case Gesture::kClick: return "click";
  }
  return "";
}

void Perform(ValidationSession& session, EffectInstance& fx, Gesture g, PF_Point at) {
  Host& host = session.host();
  switch (g) {
    case Gesture::kPress: PressControl(host, fx, at); break;
    case Gesture::kDrag: DragControl(host, fx, at); break;
    case Gesture::kRelease: ReleaseControl(host, fx, at); break;
    case Gesture::kClick: ClickControl(host, fx, at); break;
  }
}

} // namespace

std::string EventsCheck(const CheckInput& input) {
  ValidationSession session(input);
  if (!session.plugin().customUI) {
    session.Finish();
    return "no custom control: nothing to click";
  }
  Item& source = session.AddSource(Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight);
  EffectInstance& fx = session.AddEffectLayer(source, "Validated");
  const int gestures = CasesFor(input.strictness, 20);
  for (int i = 0; i < gestures; ++i) {
    session.host().SetCurrentTime(A_Time{A_long(session.Uniform(0, 30 * ValidationSession::kCompSeconds - 1)), 30});
    const Gesture g = NextGesture(session);
    const PF_Point at = RandomPoint(session);
    const std::string what = std::string(GestureName(g)) + " at (" + std::to_string(at.h) + ", " +
                             std::to_string(at.v) + "), gesture " + std::to_string(i + 1);
    NoteStep("a " + what);
    Perform(session, fx, g, at);
    session.ExpectClean("a " + what);
    NoteStep("the draw event after a " + what);
    DrawControl(session.host(), fx);
    session.ExpectClean("the draw event after a " + what);
  }
  if (session.host().ui().press) ReleaseControl(session.host(), fx, RandomPoint(session));
  DrawControl(session.host(), fx);
  session.ExpectClean("the last draw event");
  session.Finish();
  return std::to_string(gestures) + " gestures, each followed by a draw event";
}

} // namespace svhost
