// resources: after every command nothing is left that the command should
// have given back. The host itself warns about unbalanced suites, handles
// left locked, audio left checked out, host objects and drawing objects not
// released (the session fails at the first warning); this check adds what
// only shows between commands: worlds the plug-in allocated and never
// disposed, handles a render left behind, and, at the end, any handle at all.
#include "check.h"
#include "random_params.h"
#include "ui/control_events.h"
#include "validation_session.h"

namespace svhost {

namespace {

void ExpectNoWorldLeft(ValidationSession& session, const std::string& after) {
  const size_t left = session.host().worlds().LiveCount();
  if (left != 0) Fail("after " + after + ": " + std::to_string(left) + " world(s) allocated and never disposed");
}

} // namespace

std::string ResourcesCheck(const CheckInput& input) {
  ValidationSession session(input);
  Item& source = session.AddSource(Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight);
  EffectInstance& fx = session.AddEffectLayer(source, "Validated");
  ExpectNoWorldLeft(session, "the set-up");
  HandleTable& handles = session.host().handles();
  const int rounds = CasesFor(input.strictness, 4);
  const int64_t last_frame = 30 * ValidationSession::kCompSeconds - 1;
  for (int round = 0; round < rounds; ++round) {
    SetRandomParam(session, fx);
    ExpectNoWorldLeft(session, "a parameter change");
    const size_t before = handles.LiveCount();
    const int64_t frame = session.Uniform(0, last_frame);
    session.Render(fx, frame, PreviewResolution{A_long(session.Uniform(1, 3)), A_long(session.Uniform(1, 3))});
    ExpectNoWorldLeft(session, "a render");
    if (handles.LiveCount() > before)
      Fail("the render of frame " + std::to_string(frame) + " left " + std::to_string(handles.LiveCount() - before) +
           " handle(s) allocated");
    if (fx.plugin->customUI) {
      NoteStep("a draw event of the custom control");
      DrawControl(session.host(), fx);
      session.ExpectClean("a draw event of the custom control");
      ExpectNoWorldLeft(session, "a draw event");
    }
  }
  NoteStep("a reload");
  session.host().Reload();
  session.ExpectClean("a reload");
  ExpectNoWorldLeft(session, "a reload");
  session.Finish();
  ExpectNoWorldLeft(session, "the set-down");
  if (handles.LiveCount() != 0)
    Fail("after every set-down " + std::to_string(handles.LiveCount()) + " handle(s) are still allocated");
  return std::to_string(rounds) + " rounds of parameter changes, renders" +
         std::string(fx.plugin->customUI ? " and draw events" : "") + ", then reload and set-down: nothing left";
}

} // namespace svhost
