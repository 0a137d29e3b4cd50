// Wavecrest's identity and the life of its per-instance record, driven
// through svhost.
#include <gtest/gtest.h>

#include "premiere_refusal.h"
#include "project_fixture.h"
#include "sequence_data.h"

using svtest::ProjectFixture;
using wavecrest::SpectrumSequenceData;

namespace {

// The values a newly set up record holds: no frame seen yet (-1), every level 0, and applyState
// and trackedButton 0.
void ExpectFresh(const SpectrumSequenceData& d) {
  EXPECT_EQ(d.lastFrameTime, -1);
  for (double level : d.lastLevel) EXPECT_EQ(level, 0.0);
  EXPECT_EQ(d.applyState, 0);
  EXPECT_EQ(d.trackedButton, 0);
}

// Moves every field off its fresh value, so a test can tell a kept record from a new one.
SpectrumSequenceData Used() {
  SpectrumSequenceData d;
  d.lastFrameTime = 42;
  d.lastLevel[0] = 0.25;
  d.lastLevel[1] = 0.5;
  d.lastLevel[2] = 0.75;
  d.applyState = 1;
  d.trackedButton = 1;
  return d;
}

} // namespace

TEST(WavecrestGlobalSetup, AnswersPerHostSignature) {
  struct Case {
    const char* name;
    A_long host;
    PF_Err result;
    A_long outFlags;
    A_u_long version;
  } cases[] = {
      {"FXTC", PF_FourCC("FXTC"), PF_Err_NONE, 0x04108015, 0x00090E00},
      {"PrMr", PF_FourCC("PrMr"), PF_Interrupt_CANCEL, 0, 0}, // refused before anything is declared
  };
  // Under FXTC setup succeeds and declares flags, version and parameters; under PrMr it answers
  // PF_Interrupt_CANCEL and declares none of them, leaving flags and version 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svhost::HostOptions options;
    options.applId = c.host;
    svhost::Host host(options);
    svhost::LoadedPlugin& plugin = host.LoadPlugin(svtest::WavecrestPlugin());
    EXPECT_EQ(plugin.globalSetupResult, c.result);
    EXPECT_EQ(plugin.outFlags, c.outFlags);
    EXPECT_EQ(plugin.version, c.version);
    EXPECT_EQ(plugin.paramsSetUp, c.result == PF_Err_NONE);
  }
}

// Refused before anything is declared: what the host left in the out record
// comes back as it was.
TEST(WavecrestGlobalSetup, PremiereRefusalLeavesTheOutRecordUntouched) {
  // The out record is filled with preset values before the call, and each must come back
  // unchanged.
  const svtest::RefusedGlobalSetup r = svtest::GlobalSetupUnderPremiere(svtest::WavecrestPlugin());
  EXPECT_EQ(r.result, PF_Interrupt_CANCEL);
  EXPECT_EQ(r.out.out_flags, svtest::kPresetOutFlags);
  EXPECT_EQ(r.out.out_flags2, svtest::kPresetOutFlags2);
  EXPECT_EQ(r.out.my_version, svtest::kPresetVersion);
}

TEST(WavecrestGlobalSetup, MatchesItsPipl) {
  svhost::Host host;
  svhost::LoadedPlugin& plugin = host.LoadPlugin(svtest::WavecrestPlugin());
  // The flags and version given in global setup must equal the PIPL's eGLO and eVER entries.
  EXPECT_EQ(plugin.pipl.Number("eGLO"), uint32_t(plugin.outFlags));
  EXPECT_EQ(plugin.pipl.Number("eVER"), plugin.version);
  EXPECT_TRUE(host.messages().List().empty());
}

TEST(WavecrestAbout, NamesVersionThenDescriptionAfterCarriageReturn) {
  svhost::Host host;
  svhost::LoadedPlugin& plugin = host.LoadPlugin(svtest::WavecrestPlugin());
  host.SendGlobal(plugin, PF_Cmd_ABOUT);
  // The text starts with name and version and a carriage return, then a non-empty description
  // holding no further carriage return.
  const std::string prefix = "Wavecrest, v1.2.1\r";
  ASSERT_EQ(plugin.aboutText.compare(0, prefix.size(), prefix), 0) << plugin.aboutText;
  EXPECT_GT(plugin.aboutText.size(), prefix.size());
  EXPECT_EQ(plugin.aboutText.find('\r', prefix.size()), std::string::npos);
}

TEST(WavecrestSequence, SetupMakesAFreshRecord) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  ASSERT_NE(fx.sequenceData, nullptr);
  // The handle is exactly the record's size.
  EXPECT_EQ(f.host.handles().Size(fx.sequenceData), sizeof(SpectrumSequenceData));
  SpectrumSequenceData d = f.ReadRecord<SpectrumSequenceData>(fx);
  d.applyState = 0; // the first UI update set it from the Active boxes
  ExpectFresh(d);
}

TEST(WavecrestSequence, ResetupKeepsAnExistingRecord) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  PF_Handle before = fx.sequenceData;
  f.WriteRecord(fx, Used());
  // Resetup with a record already present keeps the same handle and all of Used's values.
  EXPECT_EQ(f.host.Send(fx, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(fx.sequenceData, before);
  SpectrumSequenceData d = f.ReadRecord<SpectrumSequenceData>(fx);
  EXPECT_EQ(d.lastFrameTime, 42);
  EXPECT_EQ(d.lastLevel[2], 0.75);
  EXPECT_EQ(d.applyState, 1);
  EXPECT_EQ(d.trackedButton, 1);
}

TEST(WavecrestSequence, FlattenDiscardsAndResetupStartsOver) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  f.WriteRecord(fx, Used());
  // Flatten disposes the record's handle, one live handle fewer and a null sequenceData, after
  // which resetup allocates a fresh record.
  const size_t live = f.host.handles().LiveCount();
  EXPECT_EQ(f.host.Send(fx, PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
  EXPECT_EQ(fx.sequenceData, nullptr);
  EXPECT_EQ(f.host.handles().LiveCount(), live - 1);
  EXPECT_EQ(f.host.Send(fx, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  ASSERT_NE(fx.sequenceData, nullptr);
  ExpectFresh(f.ReadRecord<SpectrumSequenceData>(fx));
}

TEST(WavecrestSequence, ReloadFlattensThenResetsUpWithoutLeaks) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  f.WriteRecord(fx, Used());
  // Reload goes through flatten and resetup, so the record comes back fresh; Shutdown then leaves
  // no live handle.
  f.host.Reload();
  SpectrumSequenceData d = f.ReadRecord<SpectrumSequenceData>(fx);
  EXPECT_EQ(d.lastFrameTime, -1);
  EXPECT_EQ(d.trackedButton, 0);
  f.host.Shutdown();
  EXPECT_EQ(f.host.handles().LiveCount(), 0u);
  // front() only runs when the list is not empty, which is when the check fails.
  EXPECT_TRUE(f.host.messages().List().empty()) << f.host.messages().List().front();
}

TEST(WavecrestSequence, DiscardWithoutRecordSucceeds) {
  // Each command gets its own fixture, whose record is disposed and nulled first; both commands
  // must succeed on a null record and leave it null.
  for (PF_Cmd cmd : {PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_SEQUENCE_FLATTEN}) {
    ProjectFixture f;
    auto& fx = f.Apply(svtest::WavecrestPlugin());
    f.host.handles().Dispose(fx.sequenceData);
    fx.sequenceData = nullptr;
    EXPECT_EQ(f.host.Send(fx, cmd), PF_Err_NONE);
    EXPECT_EQ(fx.sequenceData, nullptr);
    EXPECT_TRUE(f.host.messages().List().empty());
  }
}

TEST(WavecrestCommands, OthersAnswerNothing) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  // Each of these commands returns PF_Err_NONE without a host message.
  for (PF_Cmd cmd : {PF_Cmd_DO_DIALOG, PF_Cmd_FRAME_SETUP, PF_Cmd_FRAME_SETDOWN, PF_Cmd_AUDIO_SETUP,
                     PF_Cmd_SMART_PRE_RENDER, PF_Cmd_GET_FLATTENED_SEQUENCE_DATA}) {
    SCOPED_TRACE(svhost::Host::CommandName(cmd));
    EXPECT_EQ(f.host.Send(fx, cmd), PF_Err_NONE);
  }
  EXPECT_TRUE(f.host.messages().List().empty());
}
