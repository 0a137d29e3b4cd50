// lifecycle: the library loaded and unloaded again and again (each time
// global setup, parameter setup and global set-down), many instances at
// once, and the orders of set-up and set-down the host allows: re-setup of
// an instance that was never flattened, and set-down of an instance that has
// no sequence data because it was never set up.
#include "check.h"
#include "validation_session.h"

namespace svhost {

namespace {

void LoadAndUnload(const CheckInput& input, int cycles) {
  for (int i = 0; i < cycles; ++i) {
    ValidationSession session(input);
    session.Finish();
  }
}

void ExpectManyInstances(ValidationSession& session, Item& source, int count) {
  std::vector<EffectInstance*> all;
  for (int i = 0; i < count; ++i) all.push_back(&session.AddEffectLayer(source, "Instance " + std::to_string(i + 1)));
  for (EffectInstance* fx : all) session.Render(*fx, session.Uniform(0, 30 * ValidationSession::kCompSeconds - 1));
}

void ResetupWithoutFlatten(ValidationSession& session, EffectInstance& fx) {
  Host& host = session.host();
  NoteStep("a re-setup without flatten");
  const PF_Handle handed_in = fx.sequenceData;
  host.Send(fx, PF_Cmd_SEQUENCE_RESETUP);
  session.ExpectClean("a re-setup without flatten");
  if (handed_in && handed_in != fx.sequenceData && host.handles().IsLive(handed_in))
    Fail("a re-setup without flatten replaced the sequence data and never disposed of the old one");
  host.RefreshParamsUI(fx);
  session.ExpectClean("the panel update after a re-setup without flatten");
  session.Render(fx, 0);
}

void SetDownWithoutSetup(ValidationSession& session, Item& source) {
  Host& host = session.host();
  Layer* layer = host.project().AddLayer(session.comp(), &source, "Never set up", session.comp().layers.size());
  EffectInstance& fx = host.AddEffect(*layer, session.plugin());
  NoteStep("a set-down of an instance without sequence data");
  host.Send(fx, PF_Cmd_SEQUENCE_SETDOWN);
  session.ExpectClean("a set-down of an instance without sequence data");
}

} // namespace

std::string LifecycleCheck(const CheckInput& input) {
  const int cycles = CasesFor(input.strictness, 2);
  LoadAndUnload(input, cycles);
  ValidationSession session(input);
  Item& source = session.AddSource(Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight);
  const int instances = CasesFor(input.strictness, 4);
  ExpectManyInstances(session, source, instances);
  EffectInstance& fx = session.AddEffectLayer(source, "Re-set up");
  for (int i = 0; i < CasesFor(input.strictness, 1); ++i) ResetupWithoutFlatten(session, fx);
  SetDownWithoutSetup(session, source);
  session.Finish();
  return std::to_string(cycles) + " loads and unloads, " + std::to_string(instances) +
         " instances at once, re-setup without flatten, set-down without sequence data";
}

} // namespace svhost
