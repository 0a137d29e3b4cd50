// Ripplefold when the host refuses: suites missing and registrations refused
// at global setup, add_param failing part-way and register_ui failing at
// parameter setup, and no memory for the record (or no lock of it) at setup
// and re-setup. Each refusal is a scenario's injected fault, run as
// `svhost run` runs it, and shows in the host's trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aegp_suites.h"
#include "rig_fixture.h"
#include "sp_basic.h"
#include "trace_lines.h"

namespace {

using nlohmann::json;
using Messages = std::vector<std::string>;

// Ripplefold on layer "A" of a 30 fps composition, with the host injecting
// `faults`, then `actions`; the host's trace is kept.
svtest::ScenarioRun RunWithFaults(const json& faults, const std::vector<json>& actions = {}) {
  const json layer = {{"name", "A"}, {"source", "plate"}, {"effects", json::array({rftest::RipplefoldEffect()})}};
  json doc = rftest::CompScenario({layer}, actions);
  doc["faults"] = faults;
  return svtest::RunScenario(doc, "", true);
}

svhost::EffectInstance& Effect(svtest::ScenarioRun& run) { return *rftest::Named(*run.host, "A").effects.at(0); }

const std::vector<json>& Trace(const svtest::ScenarioRun& run) { return run.host->trace().Kept(); }

// What stopped the scenario, without the scenario file's own path.
std::string ErrorInScenario(const svtest::ScenarioRun& run) {
  const std::string marker = "scenario.json: ";
  const size_t at = run.error.find(marker);
  return at == std::string::npos ? run.error : run.error.substr(at + marker.size());
}

// The trace line of an injected failure of `fn`, called by the command `cmd`.
json InjectedCall(const char* cmd, const char* api, const char* fn, A_Err error) {
  return {{"cmd", cmd}, {"api", api}, {"fn", fn}, {"args", {{"injected", true}}}, {"result", error}};
}

json InjectedSuiteCall(const char* cmd, const char* suite, int version, const char* fn, A_Err error) {
  return {{"cmd", cmd},         {"api", "suite"}, {"suite", suite},
          {"version", version}, {"fn", fn},       {"args", {{"injected", true}}},
          {"result", error}};
}

json RefusedSuite(const char* cmd, const char* suite, int version) {
  return {{"cmd", cmd},
          {"api", "basic"},
          {"fn", "AcquireSuite"},
          {"args", {{"name", suite}, {"version", version}, {"injected", true}}},
          {"result", kSPSuiteNotFoundError}};
}

// ---------------------------------------------------------------- global setup

// Each suite of the sign-on missing, and each registration refused: global
// setup answers the error (516 for a missing suite, else the host's), the
// scenario stops as the plug-in cannot be applied, no parameters are set up,
// nothing is left acquired, and no idle hook exists.
TEST(RipplefoldRefusals, GlobalSetupAnswersEveryRefusal) {
  const struct {
    const char* name;
    json fault;
    json injected; // its trace line
    PF_Err result;
    size_t clients; // signed on before the refusal
  } kCases[] = {
      {"no AEGP Utility Suite",
       {{"suite", kAEGPUtilitySuite}, {"version", 3}},
       RefusedSuite("GLOBAL_SETUP", kAEGPUtilitySuite, 3),
       PF_Err_BAD_CALLBACK_PARAM,
       0},
      {"no AEGP Register Suite",
       {{"suite", kAEGPRegisterSuite}, {"version", 6}},
       RefusedSuite("GLOBAL_SETUP", kAEGPRegisterSuite, 6),
       PF_Err_BAD_CALLBACK_PARAM,
       1},
      {"client refused",
       {{"call", "AEGP_RegisterWithAEGP"}, {"error", PF_Err_OUT_OF_MEMORY}},
       InjectedSuiteCall("GLOBAL_SETUP", kAEGPUtilitySuite, 3, "AEGP_RegisterWithAEGP", PF_Err_OUT_OF_MEMORY),
       PF_Err_OUT_OF_MEMORY,
       0},
      {"idle hook refused",
       {{"call", "AEGP_RegisterIdleHook"}, {"nth", 1}, {"error", PF_Err_INTERNAL_STRUCT_DAMAGED}},
       InjectedSuiteCall("GLOBAL_SETUP", kAEGPRegisterSuite, 6, "AEGP_RegisterIdleHook",
                         PF_Err_INTERNAL_STRUCT_DAMAGED),
       PF_Err_INTERNAL_STRUCT_DAMAGED,
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::ScenarioRun run = RunWithFaults(json::array({c.fault}));
    EXPECT_EQ(ErrorInScenario(run),
              "comps[0].layers[0].effects[0].plugin: the plug-in refused to set up (global "
              "setup result " +
                  std::to_string(c.result) + ")");
    svhost::Host& host = *run.host;
    ASSERT_EQ(host.plugins().size(), 1u);
    const svhost::LoadedPlugin& plugin = *host.plugins()[0];
    EXPECT_EQ(plugin.globalSetupResult, c.result);
    EXPECT_FALSE(plugin.paramsSetUp);
    EXPECT_EQ(host.aegp().Clients().size(), c.clients);
    EXPECT_TRUE(host.aegp().IdleHooks().empty());
    EXPECT_EQ(svtest::InjectedLines(Trace(run)), std::vector<json>{c.injected});
    EXPECT_EQ(run.Messages(), Messages{"sv Ripplefold (GLOBAL_SETUP) returned error " + std::to_string(c.result)});
    host.RunIdle(1);
    EXPECT_EQ(host.idleLog().calls, 0);
  }
}

// ---------------------------------------------------------------- parameter setup

// add_param failing stops the declaration there: its error is the result,
// the custom UI is not declared and num_params is not set (it keeps the
// host's 0). register_ui failing is the result with num_params already set.
TEST(RipplefoldRefusals, ParameterSetupStopsAtTheFirstRefusal) {
  const struct {
    const char* name;
    json faults;
    std::vector<json> injected; // their trace lines
    PF_Err result;
    size_t addCalls, uiCalls;
    A_long numParams;
  } kCases[] = {
      {"first add_param",
       {{{"call", "add_param"}, {"nth", 1}, {"error", PF_Err_OUT_OF_MEMORY}}},
       {InjectedCall("PARAMS_SETUP", "inter", "add_param", PF_Err_OUT_OF_MEMORY)},
       PF_Err_OUT_OF_MEMORY,
       1,
       0,
       0},
      {"twelfth add_param",
       {{{"call", "add_param"}, {"nth", 12}, {"error", PF_Err_INVALID_INDEX}}},
       {InjectedCall("PARAMS_SETUP", "inter", "add_param", PF_Err_INVALID_INDEX)},
       PF_Err_INVALID_INDEX,
       12,
       0,
       0},
      {"last add_param",
       {{{"call", "add_param"}, {"nth", 23}, {"error", PF_Err_UNRECOGNIZED_PARAM_TYPE}}},
       {InjectedCall("PARAMS_SETUP", "inter", "add_param", PF_Err_UNRECOGNIZED_PARAM_TYPE)},
       PF_Err_UNRECOGNIZED_PARAM_TYPE,
       23,
       0,
       0},
      {"register_ui",
       {{{"call", "register_ui"}, {"error", PF_Err_INVALID_CALLBACK}}},
       {InjectedCall("PARAMS_SETUP", "inter", "register_ui", PF_Err_INVALID_CALLBACK)},
       PF_Err_INVALID_CALLBACK,
       23,
       1,
       24},
      {"nothing refused", json::array(), {}, PF_Err_NONE, 23, 1, 24},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::ScenarioRun run = RunWithFaults(c.faults);
    if (c.result == PF_Err_NONE) {
      EXPECT_EQ(run.error, "");
      EXPECT_EQ(run.Messages(), Messages{});
    } else {
      EXPECT_EQ(ErrorInScenario(run),
                "comps[0].layers[0].effects[0].plugin: the plug-in refused to declare its parameters (parameter "
                "setup result " +
                    std::to_string(c.result) + ")");
      EXPECT_EQ(run.Messages(), Messages{"sv Ripplefold (PARAMS_SETUP) returned error " + std::to_string(c.result)});
    }
    ASSERT_EQ(run.host->plugins().size(), 1u);
    const svhost::LoadedPlugin& plugin = *run.host->plugins()[0];
    EXPECT_EQ(plugin.paramsSetupResult, c.result);
    EXPECT_EQ(svtest::CountCallsIn(Trace(run), "add_param", "PARAMS_SETUP"), c.addCalls);
    EXPECT_EQ(svtest::CountCallsIn(Trace(run), "register_ui", "PARAMS_SETUP"), c.uiCalls);
    EXPECT_EQ(plugin.numParams, c.numParams);
    EXPECT_EQ(svtest::InjectedLines(Trace(run)), c.injected);
  }
}

// ---------------------------------------------------------------- the record without memory

// How the record's command is reached: the instance's setup, the re-setup of
// a reload (which sets the instance down first, so nothing is handed over),
// or a re-setup the host sends handing the instance's live record.
struct RecordCase {
  const char* name;
  const char* cmd;
  std::vector<json> actions;
  bool handOldRecord;
};

const RecordCase kSetup{"setup", "SEQUENCE_SETUP", {}, false};
const RecordCase kResetupAfterSetdown{
    "re-setup without a record", "SEQUENCE_RESETUP", {json::object({{"do", "reload"}})}, false};
const RecordCase kResetupWithRecord{"re-setup with the old record", "SEQUENCE_RESETUP", {}, true};

struct RecordRun {
  svtest::ScenarioRun run;
  PF_Handle old = nullptr; // the record handed to re-setup
};

RecordRun PlayRecordCase(const RecordCase& c, const json& faults) {
  RecordRun r{RunWithFaults(faults, c.actions)};
  if (c.handOldRecord && r.run.error.empty()) {
    svhost::EffectInstance& fx = Effect(r.run);
    r.old = fx.sequenceData;
    r.run.host->Send(fx, PF_Cmd_SEQUENCE_RESETUP);
  }
  return r;
}

// The case played with the `nth` call of `fn` made by the case's command
// failing (`nth` found by playing it without the fault first), and the live
// handles of the run without the fault.
struct RefusedRecord {
  RecordRun refused;
  size_t liveWithoutFault = 0;
};

RefusedRecord PlayWithRefusedCall(const RecordCase& c, const char* fn) {
  long long nth = 0;
  size_t liveWithoutFault = 0;
  { // one host at a time: plug-ins call the newest
    const RecordRun rehearsal = PlayRecordCase(c, json::array());
    nth = svtest::FirstCallIn(Trace(rehearsal.run), fn, c.cmd);
    liveWithoutFault = rehearsal.run.host->handles().LiveCount();
  }
  EXPECT_GT(nth, 0) << c.cmd << " makes no call of " << fn;
  RefusedRecord r{PlayRecordCase(c, {{{"call", fn}, {"nth", nth}, {"error", PF_Err_OUT_OF_MEMORY}}}), liveWithoutFault};
  EXPECT_EQ(r.refused.run.error, "");
  return r;
}

// What every refused record leaves: out of memory, the injected call in the
// trace, no record handed over, `disposals` disposals by the command, one
// handle fewer live than the run without the fault (its record) and an old
// record no longer live; then set-down of the instance that has no record
// disposes nothing more and nothing is reported.
void ExpectNoRecord(RefusedRecord& r, const RecordCase& c, const char* fn, size_t disposals) {
  svtest::ScenarioRun& run = r.refused.run;
  const std::vector<json>& trace = Trace(run);
  EXPECT_EQ(svtest::InjectedLines(trace), std::vector<json>{InjectedCall(c.cmd, "utils", fn, PF_Err_OUT_OF_MEMORY)});
  EXPECT_EQ(run.Messages(), Messages{std::string("sv Ripplefold (") + c.cmd + ") returned error 4"});
  EXPECT_EQ(Effect(run).sequenceData, nullptr);
  EXPECT_EQ(svtest::CountCallsIn(trace, "host_dispose_handle", c.cmd), disposals);
  EXPECT_EQ(run.host->handles().LiveCount(), r.liveWithoutFault - 1);
  if (r.refused.old) {
    EXPECT_FALSE(run.host->handles().IsLive(r.refused.old));
  }

  const size_t setdownDisposals = svtest::CountCallsIn(trace, "host_dispose_handle", "SEQUENCE_SETDOWN");
  run.host->messages().Clear();
  run.host->Send(Effect(run), PF_Cmd_UPDATE_PARAMS_UI);
  run.host->Shutdown();
  EXPECT_EQ(svtest::CountCallsIn(Trace(run), "host_dispose_handle", "SEQUENCE_SETDOWN"), setdownDisposals);
  EXPECT_EQ(run.Messages(), Messages{});
}

// Setup, and re-setup with or without the old record, when the host has no
// memory for a new one (host_new_handle fails): out of memory, no record
// handed over, and an old record disposed exactly once (by re-setup, which
// the host handed it).
TEST(RipplefoldRefusals, RecordWithoutMemory) {
  for (const RecordCase* c : {&kSetup, &kResetupAfterSetdown, &kResetupWithRecord}) {
    SCOPED_TRACE(c->name);
    RefusedRecord r = PlayWithRefusedCall(*c, "host_new_handle");
    EXPECT_EQ(svtest::CountCallsIn(Trace(r.refused.run), "host_lock_handle", c->cmd), 0u);
    ExpectNoRecord(r, *c, "host_new_handle", c->handOldRecord ? 1 : 0);
  }
}

// Setup and re-setup when the new handle cannot be locked (host_lock_handle
// fails): out of memory, the one new handle disposed and never handed over
// (an old record handed to re-setup is disposed as well), nothing unlocked
// that was not locked, and later commands find no record rather than an
// uninitialised one.
TEST(RipplefoldRefusals, UnlockableRecordIsNeverHandedOver) {
  for (const RecordCase* c : {&kSetup, &kResetupAfterSetdown, &kResetupWithRecord}) {
    SCOPED_TRACE(c->name);
    RefusedRecord r = PlayWithRefusedCall(*c, "host_lock_handle");
    EXPECT_EQ(svtest::CountCallsIn(Trace(r.refused.run), "host_new_handle", c->cmd), 1u);
    EXPECT_EQ(svtest::CountCallsIn(Trace(r.refused.run), "host_unlock_handle", c->cmd), 0u);
    ExpectNoRecord(r, *c, "host_lock_handle", c->handOldRecord ? 2 : 1);
  }
}

} // namespace
