// What a host that refuses things does to Wavecrest, driven through the entry
// point as the host drives it: a suite missing while "Apply" runs and a
// record handle that cannot be locked at sequence setup (each injected by a
// scenario's faults and shown in the host's trace), and a frame rate that
// gives no keyframe step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aegp_suites.h"
#include "param_ids.h"
#include "pf_suites.h"
#include "project_fixture.h"
#include "sequence_data.h"
#include "scenario_run.h"
#include "sp_basic.h"
#include "trace_file.h"
#include "trace_lines.h"
#include "ui/control_events.h"

namespace {

using svtest::ProjectFixture;
using wavecrest::SpectrumSequenceData;

using Messages = std::vector<std::string>;
using nlohmann::json;

// Wavecrest on a 1920 x 1080 solid, its work area one second at the
// composition's 30 frames a second (30 keyframes), the host tracing its calls.
struct ApplyRow {
  ApplyRow()
      : tracePath(svtest::ScratchDir() + "/trace.jsonl"),
        f(svhost::HostOptions{PF_FourCC("FXTC"), {13, 28}, tracePath}),
        fx(f.Apply(svtest::WavecrestPlugin())) {
    f.comp->workAreaDuration = A_Time{30, 30};
    f.host.messages().Clear();
  }

  // Presses "Apply" and releases it over the button, as a user does.
  void ClickApply() { svhost::ClickControl(f.host, fx, PF_Point{160, 7}); }

  std::pair<int, int> Button() {
    const SpectrumSequenceData d = f.ReadRecord<SpectrumSequenceData>(fx);
    return {d.applyState, d.trackedButton};
  }

  size_t Keyframes() { return fx.params[size_t(wavecrest::kRange1Output)].keyframes.size(); }

  // The calls of `fn` the effect made, in order.
  size_t Calls(const std::string& fn) {
    size_t n = 0;
    for (const auto& c : svtest::ReadTrace(tracePath)) n += c["fn"] == fn;
    return n;
  }

  std::string tracePath;
  ProjectFixture f;
  svhost::EffectInstance& fx;
};

// A scenario of Wavecrest on a 320 x 180 solid, its work area one second at
// the composition's 30 frames a second (a run writes 30 keyframes), with
// `faults` for the host to inject and `actions`, run as `svhost run` runs it
// with the host's trace kept.
svtest::ScenarioRun RunApplyScenario(const json& faults, const json& actions) {
  json doc = json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 4,
               "workArea": {"start": 0, "duration": 1},
               "layers": [{"name": "Viz", "source": "plate", "effects": [{"plugin": "PLUGIN"}]}]}]
  })");
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  doc["faults"] = faults;
  doc["actions"] = actions;
  return svtest::RunScenario(doc, "", true);
}

json Mouse(const char* what) { return {{"do", what}, {"layer", "Viz"}, {"effect", 0}, {"x", 160}, {"y", 7}}; }

svhost::EffectInstance& Effect(svtest::ScenarioRun& run) {
  return *run.host->project().comps.at(0)->layers.at(0)->effects.at(0);
}

// The button state the record holds: {applyState, trackedButton}.
std::pair<int, int> Button(svtest::ScenarioRun& run) {
  svhost::EffectInstance& fx = Effect(run);
  const auto* d = static_cast<const SpectrumSequenceData*>(run.host->handles().Lock(fx.sequenceData));
  const std::pair<int, int> state{d->applyState, d->trackedButton};
  run.host->handles().Unlock(fx.sequenceData);
  return state;
}

// The keyframes written on all parameters of the effect.
size_t Keyframes(svtest::ScenarioRun& run) {
  size_t n = 0;
  for (const auto& p : Effect(run).params) n += p.keyframes.size();
  return n;
}

// The calls of `fn` in the trace lines from `from` on.
size_t CallsFrom(const std::vector<json>& trace, size_t from, const std::string& fn) {
  size_t n = 0;
  for (size_t i = from; i < trace.size(); ++i) n += trace[i].value("fn", "") == fn;
  return n;
}

// Where the first injected failure is in the trace (its size when none).
size_t FirstInjected(const std::vector<json>& trace) {
  const std::vector<json> injected = svtest::InjectedLines(trace);
  for (size_t i = 0; i < trace.size(); ++i)
    if (!injected.empty() && trace[i] == injected.front()) return i;
  return trace.size();
}

// Each suite of the keyframe run, missing from the host: the release event
// that starts the run ends with PF_Err_BAD_CALLBACK_PARAM, which the host
// records; nothing is written, nothing is left acquired, locked or
// undisposed, no redraw is asked for, and the button is released and no
// longer tracked, as before any run. The trace shows the refused
// acquisition, made by the event.
TEST(WavecrestRefusals, SuiteMissingDuringApplyEndsTheEventWith516) {
  const struct {
    const char* name;
    int version;
  } kSuites[] = {
      {kAEGPPFInterfaceSuite, 1}, {kAEGPLayerSuite, 5}, {kAEGPCompSuite, 4},   {kAEGPStreamSuite, 7},
      {kAEGPKeyframeSuite, 4},    {kPFAdvAppSuite, 1},  {kAEGPEffectSuite, 1},
  };
  const json press = Mouse("press"), release = Mouse("release");
  for (const auto& s : kSuites) {
    SCOPED_TRACE(s.name);
    svtest::ScenarioRun run =
        RunApplyScenario({{{"suite", s.name}, {"version", s.version}}}, json::array({press, release}));
    ASSERT_EQ(run.error, "");
    const std::vector<json>& trace = run.host->trace().Kept();
    const json refused = {{"cmd", "EVENT"},
                          {"api", "basic"},
                          {"fn", "AcquireSuite"},
                          {"args", {{"name", s.name}, {"version", s.version}, {"injected", true}}},
                          {"result", kSPSuiteNotFoundError}};
    EXPECT_EQ(svtest::InjectedLines(trace), std::vector<json>{refused});
    EXPECT_EQ(run.Messages(), Messages{"sv Wavecrest (EVENT) returned error 516"});
    EXPECT_EQ(Keyframes(run), 0u);
    EXPECT_EQ(svtest::TraceLinesWith(trace, "fn", "AEGP_GetEffectLayer").size(), 0u)
        << "a missing suite is found before the first host call";
    EXPECT_EQ(svtest::TraceLinesWith(trace, "fn", "PF_InfoDrawText").size(), 0u);
    EXPECT_EQ(CallsFrom(trace, FirstInjected(trace), "PF_GetDrawingReference"), 0u)
        << "no redraw after the failed event";
    EXPECT_EQ(Button(run), std::make_pair(0, 0));
    EXPECT_FALSE(run.host->ui().press);
  }
}

// The same host with every suite: the event succeeds and the run writes.
TEST(WavecrestRefusals, WithEverySuiteTheSameClickWrites) {
  svtest::ScenarioRun run = RunApplyScenario(json::array(), json::array({Mouse("click")}));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.Messages(), Messages{});
  EXPECT_EQ(Effect(run).params[size_t(wavecrest::kRange1Output)].keyframes.size(), 30u);
  EXPECT_EQ(Button(run), std::make_pair(0, 0));
  EXPECT_EQ(svtest::InjectedLines(run.host->trace().Kept()), std::vector<json>{});
}

// A host call of the keyframe run failing (the injected fault in the trace,
// made by the event): getting the layer, its composition, the work area or
// the times in layer time ends the run with nothing written and before the
// effect's handle is asked for; a keyframe that cannot be added is skipped,
// its value not set, and the run goes on. In every case the button ends
// released, nothing is left acquired or undisposed, and the user is told
// nothing: the event succeeds.
TEST(WavecrestRefusals, HostCallFailingInsideTheRun) {
  const struct {
    const char* call;
    int nth;
    const char* suite;
    int version;
    size_t keyframes, effectHandles, valuesSet;
  } kCases[] = {
      {"AEGP_GetEffectLayer", 1, kAEGPPFInterfaceSuite, 1, 0, 0, 0},
      {"AEGP_GetLayerParentComp", 1, kAEGPLayerSuite, 5, 0, 0, 0},
      {"AEGP_GetCompWorkAreaStart", 1, kAEGPCompSuite, 4, 0, 0, 0},
      {"AEGP_GetCompWorkAreaDuration", 1, kAEGPCompSuite, 4, 0, 0, 0},
      {"AEGP_ConvertCompToLayerTime", 1, kAEGPLayerSuite, 5, 0, 0, 0}, // the start
      {"AEGP_ConvertCompToLayerTime", 2, kAEGPLayerSuite, 5, 0, 0, 0}, // the end
      {"AEGP_AddKeyframes", 5, kAEGPKeyframeSuite, 4, 29, 1, 29},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.call) + " call " + std::to_string(c.nth));
    svtest::ScenarioRun run =
        RunApplyScenario({{{"call", c.call}, {"nth", c.nth}, {"error", 7}}}, json::array({Mouse("click")}));
    ASSERT_EQ(run.error, "");
    const std::vector<json>& trace = run.host->trace().Kept();
    const json injected = {{"cmd", "EVENT"},       {"api", "suite"}, {"suite", c.suite},
                           {"version", c.version}, {"fn", c.call},   {"args", {{"injected", true}}},
                           {"result", 7}};
    EXPECT_EQ(svtest::InjectedLines(trace), std::vector<json>{injected});
    EXPECT_EQ(Keyframes(run), c.keyframes);
    EXPECT_EQ(svtest::TraceLinesWith(trace, "fn", "AEGP_GetNewEffectForEffect").size(), c.effectHandles);
    EXPECT_EQ(svtest::TraceLinesWith(trace, "fn", "AEGP_SetAddKeyframe").size(), c.valuesSet);
    EXPECT_EQ(run.Messages(), Messages{});
    EXPECT_EQ(Button(run), std::make_pair(0, 0));
  }
}

// A composition frame rate that gives no keyframe step, with Use Comp FPS
// on: the run is refused with the reason as the effect's error text and
// nothing is acquired or written. A frame step of 0 would make the rate
// infinite; converting that to ticks is what must not happen.
TEST(WavecrestRefusals, FrameRateWithoutAStepIsRefusedWithAMessage) {
  const struct {
    const char* name;
    A_long num, den;
    const char* message;
  } kCases[] = {
      {"frame step 0", 30, 0,
       "sv Wavecrest (EVENT): No keyframes written: the composition's frame rate (30/0) gives no keyframe step."},
      {"negative frame step", 30, -1,
       "sv Wavecrest (EVENT): No keyframes written: the composition's frame rate (30/-1) gives no keyframe step."},
      {"below one tick a second", 1, 1000,
       "sv Wavecrest (EVENT): No keyframes written: the composition's frame rate (1/1000) gives no keyframe step."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ApplyRow row;
    row.f.comp->rate = svhost::FrameRate{c.num, A_u_long(c.den)};
    row.ClickApply();
    EXPECT_EQ(row.f.host.messages().List(), Messages{c.message});
    EXPECT_EQ(row.Keyframes(), 0u);
    EXPECT_EQ(row.Calls("AcquireSuite") - row.Calls("ReleaseSuite"), 0u);
    EXPECT_EQ(row.Calls("AEGP_GetEffectLayer"), 0u);
    EXPECT_EQ(row.Button(), std::make_pair(0, 0));
  }
}

// With Use Comp FPS off the same composition's odd rate does not matter:
// Keyframes Per Second sets the step.
TEST(WavecrestRefusals, KeyframeRateIgnoresTheCompositionsStep) {
  ApplyRow row;
  row.f.Set(row.fx, wavecrest::kUseCompFps, 0);
  row.f.Set(row.fx, wavecrest::kKeyframesPerSecond, 10);
  row.f.host.messages().Clear();
  row.f.comp->rate = svhost::FrameRate{30, 0};
  row.ClickApply();
  EXPECT_EQ(row.f.host.messages().List(), Messages{});
  EXPECT_EQ(row.Keyframes(), 10u);
}

// A Keyframes Per Second below one tick a second (the host stores whatever it
// is given, here 328 / 65536) is refused the same way, naming the rate.
TEST(WavecrestRefusals, KeyframeRateWithoutAStepIsRefusedWithAMessage) {
  ApplyRow row;
  row.f.Set(row.fx, wavecrest::kUseCompFps, 0);
  row.f.host.messages().Clear();
  row.fx.params[size_t(wavecrest::kKeyframesPerSecond)].def.u.fd.value = 328;
  row.ClickApply();
  EXPECT_EQ(row.f.host.messages().List(),
            Messages{"sv Wavecrest (EVENT): No keyframes written: 0.00500488 keyframes per second gives no keyframe "
                     "step."});
  EXPECT_EQ(row.Keyframes(), 0u);
  EXPECT_EQ(row.Calls("AEGP_GetEffectLayer"), 0u);
}

// Sequence setup, and re-setup without a record (after the flatten of a
// reload), when the new handle cannot be locked (the host's lock call fails
// for that command): out of memory, no record handed to the host and the
// handle disposed; later commands find no record rather than an
// uninitialised one: the panel still works, and "Apply" cannot be pressed.
TEST(WavecrestRefusals, UnlockableRecordIsNeverHandedOver) {
  const json activate = {{"do", "set"},
                         {"layer", "Viz"},
                         {"effect", 0},
                         {"param", wavecrest::RangeParam(1, wavecrest::kRange1Active)},
                         {"value", 1}};
  const struct {
    const char* cmd;
    json actions;
  } kCases[] = {
      {"SEQUENCE_SETUP", json::array({activate, Mouse("click")})},
      {"SEQUENCE_RESETUP", json::array({{{"do", "reload"}}, activate, Mouse("click")})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cmd);
    // Which lock call the command makes, counted over the run as the fault
    // plan counts it: from the same scenario without the fault.
    long long nth = 0;
    size_t liveWithoutFault = 0;
    { // one host at a time: plug-ins call the newest
      const svtest::ScenarioRun rehearsal = RunApplyScenario(json::array(), c.actions);
      nth = svtest::FirstCallIn(rehearsal.host->trace().Kept(), "host_lock_handle", c.cmd);
      liveWithoutFault = rehearsal.host->handles().LiveCount();
    }
    ASSERT_GT(nth, 0);
    svtest::ScenarioRun run =
        RunApplyScenario({{{"call", "host_lock_handle"}, {"nth", nth}, {"error", PF_Err_OUT_OF_MEMORY}}}, c.actions);
    ASSERT_EQ(run.error, "");
    const std::vector<json>& trace = run.host->trace().Kept();
    const json refused = {{"cmd", c.cmd},
                          {"api", "utils"},
                          {"fn", "host_lock_handle"},
                          {"args", {{"injected", true}}},
                          {"result", PF_Err_OUT_OF_MEMORY}};
    EXPECT_EQ(svtest::InjectedLines(trace), std::vector<json>{refused});
    EXPECT_EQ(run.Messages(), Messages{std::string("sv Wavecrest (") + c.cmd + ") returned error 4"});
    EXPECT_EQ(Effect(run).sequenceData, nullptr);
    EXPECT_EQ(svtest::CountCallsIn(trace, "host_new_handle", c.cmd), 1u);
    EXPECT_EQ(svtest::CountCallsIn(trace, "host_dispose_handle", c.cmd), 1u) << "the unlockable handle was disposed";
    EXPECT_EQ(run.host->handles().LiveCount(), liveWithoutFault - 1)
        << "live: all the run without the fault has but its record";
    EXPECT_EQ(Keyframes(run), 0u);
    run.host->Shutdown();
    EXPECT_EQ(run.Messages(), Messages{std::string("sv Wavecrest (") + c.cmd + ") returned error 4"});
  }
}

} // namespace
