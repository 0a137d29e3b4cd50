// state: what an instance keeps survives saving: flatten (or set-down) and
// re-setup give the same parameter values and the same renders, and a
// duplicated layer's instance renders like its original.
#include "check.h"
#include "random_params.h"
#include "project/param_value.h"
#include "validation_session.h"

namespace svhost {

namespace {

// Parameter values and renders taken at one moment, for comparison after a reload or against a
// duplicate.
struct Snapshot {
  std::vector<std::string> values; // each parameter as a user reads it
  std::vector<RenderedFrame> frames;
};

// Starts at index 1, so values[0] holds parameter 1; frames come back in the order given, so
// frames[k] is the render of the k-th requested frame.
Snapshot Take(ValidationSession& session, EffectInstance& fx, const std::vector<int64_t>& frames) {
  Snapshot s;
  for (size_t i = 1; i < fx.params.size(); ++i)
    s.values.push_back(ParamValueToJson(fx.params[i].def, fx.params[i].layerId).dump());
  for (int64_t frame : frames) s.frames.push_back(session.Render(fx, frame));
  return s;
}

// Both snapshots must come from the same frame list. The first mismatch throws through Fail, so
// only one difference is reported, values before frames.
void ExpectSame(const Snapshot& before, const Snapshot& after, const std::vector<int64_t>& frames,
                const std::string& what) {
  for (size_t i = 0; i < before.values.size(); ++i)
    if (before.values[i] != after.values[i])
      Fail(what + ": parameter " + std::to_string(i + 1) + " was " + before.values[i] + ", is " + after.values[i]);
  for (size_t i = 0; i < before.frames.size(); ++i)
    if (before.frames[i] != after.frames[i])
      Fail(what + ": frame " + std::to_string(frames[i]) + " renders differently");
}

} // namespace

std::string StateCheck(const CheckInput& input) {
  ValidationSession session(input);
  Item& source = session.AddSource(Item::Kind::Pattern, ValidationSession::kCompWidth, ValidationSession::kCompHeight);
  EffectInstance& fx = session.AddEffectLayer(source, "Validated");
  // Each round changes three random parameters and picks three frames, building on the values the
  // last round left.
  const int rounds = CasesFor(input.strictness, 1);
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 3; ++i) SetRandomParam(session, fx);
    std::vector<int64_t> frames;
    // Frames run from 0 to the comp's last frame at 30 per second, matching the duration
    // ValidationSession gives the comp.
    for (int i = 0; i < 3; ++i) frames.push_back(session.Uniform(0, 30 * ValidationSession::kCompSeconds - 1));
    const Snapshot before = Take(session, fx, frames);
    NoteStep("a reload");
    session.host().Reload();
    session.ExpectClean("a reload");
    ExpectSame(before, Take(session, fx, frames), frames, "after a reload");
    NoteStep("duplicating the layer");
    // The copy is compared with the snapshot taken before the reload, so it must match the
    // original's state as it stood then.
    Layer* copy = session.host().DuplicateLayer(*fx.layer);
    session.ExpectClean("duplicating the layer");
    if (!copy || copy->effects.empty()) Fail("the duplicated layer has no effect instance");
    ExpectSame(before, Take(session, *copy->effects.front(), frames), frames, "the duplicated instance");
    // Removing the copy leaves the original as the only instance when the next round starts.
    session.host().DeleteLayer(*copy);
    session.ExpectClean("deleting the duplicated layer");
  }
  session.Finish();
  return std::to_string(rounds) + " rounds of reload and duplicate: same values, same renders";
}

} // namespace svhost
