// What a host that refuses things does to Wavecrest, driven through the entry
// point as the host drives it: a suite missing while "Apply" runs, a frame
// rate that gives no keyframe step, and a record handle that cannot be locked
// at sequence setup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aegp_suites.h"
#include "param_ids.h"
#include "pf_suites.h"
#include "project_fixture.h"
#include "sequence_data.h"
#include "suites/suites.h"
#include "trace_file.h"
#include "ui/control_events.h"

namespace {

using svtest::ProjectFixture;
using wavecrest::SpectrumSequenceData;

using Messages = std::vector<std::string>;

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

  // Draw events the host sent (each begins by asking for the drawing reference).
  size_t Draws() { return Calls("PF_GetDrawingReference"); }

  std::string tracePath;
  ProjectFixture f;
  svhost::EffectInstance& fx;
};

// Each suite of the keyframe run, missing from the host: the release event
// that starts the run ends with PF_Err_BAD_CALLBACK_PARAM, which the host
// records; nothing is written, nothing is left acquired, locked or
// undisposed, no redraw is asked for, and the button is released and no
// longer tracked, as before any run.
TEST(WavecrestRefusals, SuiteMissingDuringApplyEndsTheEventWith516) {
  const struct {
    const char* name;
    int version;
  } kSuites[] = {
      {kAEGPPFInterfaceSuite, 1}, {kAEGPLayerSuite, 5}, {kAEGPCompSuite, 4},   {kAEGPStreamSuite, 7},
      {kAEGPKeyframeSuite, 4},    {kPFAdvAppSuite, 1},  {kAEGPEffectSuite, 1},
  };
  for (const auto& s : kSuites) {
    SCOPED_TRACE(s.name);
    ApplyRow row;
    row.f.host.suites().Remove(s.name, s.version);
    svhost::PressControl(row.f.host, row.fx, PF_Point{160, 7});
    const size_t drawsBefore = row.Draws();
    svhost::ReleaseControl(row.f.host, row.fx, PF_Point{160, 7});
    EXPECT_EQ(row.f.host.messages().List(), Messages{"sv Wavecrest (EVENT) returned error 516"});
    EXPECT_EQ(row.Keyframes(), 0u);
    EXPECT_EQ(row.Calls("AEGP_GetEffectLayer"), 0u) << "a missing suite is found before the first host call";
    EXPECT_EQ(row.Calls("PF_InfoDrawText"), 0u);
    EXPECT_EQ(row.Draws(), drawsBefore) << "no redraw after the failed event";
    EXPECT_EQ(row.Button(), std::make_pair(0, 0));
    EXPECT_FALSE(row.f.host.ui().press);
  }
}

// The same host with every suite: the event succeeds and the run writes.
TEST(WavecrestRefusals, WithEverySuiteTheSameClickWrites) {
  ApplyRow row;
  row.ClickApply();
  EXPECT_EQ(row.f.host.messages().List(), Messages{});
  EXPECT_EQ(row.Keyframes(), 30u);
  EXPECT_EQ(row.Button(), std::make_pair(0, 0));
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

// The host's lock call, made to fail for the command being sent.
void* RefuseLock(PF_Handle) { return nullptr; }

// Sends `cmd` to the instance through its entry point with a utility table
// whose lock call fails, and `incoming` as the host's sequence data.
PF_Err SendWithoutLocks(ProjectFixture& f, svhost::EffectInstance& fx, PF_Cmd cmd, PF_Handle incoming) {
  return f.host.CallInCommand(fx, cmd, [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output) {
    PF_UtilCallbacks refusing = *in->utils;
    refusing.host_lock_handle = RefuseLock;
    in->utils = &refusing;
    in->sequence_data = incoming;
    return fx.plugin->entry(cmd, in, out, params, output, nullptr);
  });
}

// Sequence setup (and re-setup without a record) when the new handle cannot
// be locked: out of memory, no record handed to the host and the handle
// disposed; later commands find no record rather than an uninitialised one.
TEST(WavecrestRefusals, UnlockableRecordIsNeverHandedOver) {
  for (const PF_Cmd cmd : {PF_Cmd_SEQUENCE_SETUP, PF_Cmd_SEQUENCE_RESETUP}) {
    SCOPED_TRACE(svhost::Host::CommandName(cmd));
    ApplyRow row;
    svhost::EffectInstance& fx = row.fx;
    row.f.host.handles().Dispose(fx.sequenceData);
    fx.sequenceData = nullptr;
    const size_t live = row.f.host.handles().LiveCount();

    EXPECT_EQ(SendWithoutLocks(row.f, fx, cmd, nullptr), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(fx.sequenceData, nullptr);
    EXPECT_EQ(row.f.host.handles().LiveCount(), live) << "the unlockable handle was disposed";

    // The panel still works without a record, and "Apply" cannot be pressed.
    row.f.host.messages().Clear();
    row.f.Set(fx, wavecrest::RangeParam(1, wavecrest::kRange1Active), 1);
    row.ClickApply();
    EXPECT_EQ(row.f.host.messages().List(), Messages{});
    EXPECT_EQ(row.Keyframes(), 0u);
  }
}

} // namespace
