// Ripplefold's per-instance record and its quiet commands, driven through
// svhost: re-setup makes a fresh record whatever the old one held, without
// a leak or a double dispose; set-down copes with no record; changed
// parameters and UI updates change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "premiere_refusal.h"
#include "project_fixture.h"
#include "sequence_data.h"
#include "trace_lines.h"

using ripplefold::ReplicaSequenceData;
using svtest::ProjectFixture;

namespace {

// Both buttons pressed, Repeat running, Clean tracked: a record as a press
// in the panel would leave it.
constexpr ReplicaSequenceData kPressed = {1, 1, 0, 2};

void ExpectFresh(const ReplicaSequenceData& d) {
  EXPECT_EQ(d.repeatState, 0);
  EXPECT_EQ(d.cleanState, 0);
  EXPECT_EQ(d.runMarker, 2);
  EXPECT_EQ(d.trackedButton, 0);
}

svhost::HostOptions Traced(const std::string& path) { return svhost::HostOptions{PF_FourCC("FXTC"), {13, 28}, path}; }

size_t CountCalls(const std::vector<nlohmann::json>& lines, const std::string& cmd, const std::string& fn) {
  size_t n = 0;
  for (const auto& l : svtest::TraceLinesWith(lines, "cmd", cmd)) n += l["fn"] == fn;
  return n;
}

} // namespace

TEST(RipplefoldRecord, ResetupMakesAFreshRecordWithoutLeakOrDoubleDispose) {
  struct Case {
    const char* name;
    std::function<void(svhost::Host&, svhost::EffectInstance&)> reopen;
    size_t disposedAtSetdown; // the pressed record, disposed by set-down ...
    size_t disposedAtResetup; // ... or by re-setup, which is handed it
  } cases[] = {
      // The host sets the instance down (the effect asks for no flattening),
      // so re-setup is handed no record.
      {"reload", [](svhost::Host& h, svhost::EffectInstance&) { h.Reload(); }, 1, 0},
      // A host that keeps the record and hands it to re-setup: the effect
      // disposes it and the host forgets it.
      {"re-setup with the old record",
       [](svhost::Host& h, svhost::EffectInstance& fx) { h.Send(fx, PF_Cmd_SEQUENCE_RESETUP); }, 0, 1},
  };
  const std::string dir = svtest::ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = dir + "/" + std::to_string(&c - cases) + ".jsonl";
    ProjectFixture f(Traced(trace));
    auto& fx = f.Apply(svtest::RipplefoldPlugin());
    ASSERT_NE(fx.sequenceData, nullptr);
    f.WriteRecord(fx, kPressed);
    const PF_Handle pressed = fx.sequenceData;
    const size_t live = f.host.handles().LiveCount();

    c.reopen(f.host, fx);
    ASSERT_NE(fx.sequenceData, nullptr);
    EXPECT_EQ(f.host.handles().Size(fx.sequenceData), sizeof(ReplicaSequenceData));
    ExpectFresh(f.ReadRecord<ReplicaSequenceData>(fx));
    EXPECT_EQ(f.host.handles().LiveCount(), live); // the old record went, the new one came
    if (fx.sequenceData != pressed) {
      EXPECT_FALSE(f.host.handles().IsLive(pressed));
    }

    const auto lines = svtest::ReadTraceLines(trace);
    EXPECT_EQ(CountCalls(lines, "SEQUENCE_SETDOWN", "host_dispose_handle"), c.disposedAtSetdown);
    EXPECT_EQ(CountCalls(lines, "SEQUENCE_RESETUP", "host_dispose_handle"), c.disposedAtResetup);
    EXPECT_EQ(CountCalls(lines, "SEQUENCE_RESETUP", "host_new_handle"), 1u);

    f.host.Shutdown();
    EXPECT_EQ(f.host.handles().LiveCount(), 0u);
    EXPECT_TRUE(f.host.messages().List().empty()) << f.host.messages().List().front();
  }
}

TEST(RipplefoldRecord, SetdownWithoutARecordDisposesNothing) {
  const std::string trace = svtest::ScratchDir() + "/trace.jsonl";
  ProjectFixture f(Traced(trace));
  auto& fx = f.Apply(svtest::RipplefoldPlugin());
  f.host.handles().Dispose(fx.sequenceData);
  fx.sequenceData = nullptr;
  const size_t live = f.host.handles().LiveCount();

  EXPECT_EQ(f.host.Send(fx, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(fx.sequenceData, nullptr);
  EXPECT_EQ(f.host.LastOutData().sequence_data, nullptr);
  EXPECT_EQ(f.host.handles().LiveCount(), live);
  EXPECT_TRUE(svtest::TraceLinesWith(svtest::ReadTraceLines(trace), "cmd", "SEQUENCE_SETDOWN").empty());
  EXPECT_TRUE(f.host.messages().List().empty()) << f.host.messages().List().front();
}

TEST(RipplefoldCommands, ChangedParamAndUiUpdateChangeNothing) {
  const std::string trace = svtest::ScratchDir() + "/trace.jsonl";
  ProjectFixture f(Traced(trace));
  auto& fx = f.Apply(svtest::RipplefoldPlugin());
  // A value away from its default, so that a reset would show.
  f.Set(fx, 2, 3.0);
  const std::vector<svhost::ParamState> before = fx.params;
  const ReplicaSequenceData record = f.ReadRecord<ReplicaSequenceData>(fx);

  for (PF_Cmd cmd : {PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
    SCOPED_TRACE(svhost::Host::CommandName(cmd));
    EXPECT_EQ(f.host.Send(fx, cmd), PF_Err_NONE);
    const PF_OutData& out = f.host.LastOutData();
    EXPECT_EQ(out.out_flags, 0);
    EXPECT_EQ(out.out_flags2, 0);
    EXPECT_EQ(out.return_msg[0], '\0');
    EXPECT_EQ(out.sequence_data, fx.sequenceData);
    ASSERT_EQ(fx.params.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE("parameter " + std::to_string(i));
      EXPECT_EQ(std::memcmp(&fx.params[i].def.u, &before[i].def.u, sizeof before[i].def.u), 0);
      EXPECT_EQ(fx.params[i].uiFlags, before[i].uiFlags);
    }
    const ReplicaSequenceData now = f.ReadRecord<ReplicaSequenceData>(fx);
    EXPECT_EQ(std::memcmp(&now, &record, sizeof record), 0);
  }
  // Neither command, nor the UI updates the host sent after setup and after
  // the change, called into the host at all: no suite, no callback.
  const auto lines = svtest::ReadTraceLines(trace);
  EXPECT_TRUE(svtest::TraceLinesWith(lines, "cmd", "USER_CHANGED_PARAM").empty());
  EXPECT_TRUE(svtest::TraceLinesWith(lines, "cmd", "UPDATE_PARAMS_UI").empty());
  EXPECT_TRUE(f.host.messages().List().empty()) << f.host.messages().List().front();
}

// Refused before anything is declared or registered: what the host left in
// the out record comes back as it was.
TEST(RipplefoldGlobalSetup, PremiereRefusalLeavesTheOutRecordUntouched) {
  const svtest::RefusedGlobalSetup r = svtest::GlobalSetupUnderPremiere(svtest::RipplefoldPlugin());
  EXPECT_EQ(r.result, PF_Interrupt_CANCEL);
  EXPECT_EQ(r.out.out_flags, svtest::kPresetOutFlags);
  EXPECT_EQ(r.out.out_flags2, svtest::kPresetOutFlags2);
  EXPECT_EQ(r.out.my_version, svtest::kPresetVersion);
}
