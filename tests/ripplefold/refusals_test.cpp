// Ripplefold when the host refuses: suites missing and registrations refused
// at global setup, add_param failing part-way and register_ui failing at
// parameter setup, and no memory for the record at setup and re-setup. All
// through the entry point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aegp_suites.h"
#include "project_fixture.h"
#include "suites/suites.h"

namespace {

using Messages = std::vector<std::string>;

// ---------------------------------------------------------------- global setup

A_Err RefuseClient(AEGP_GlobalRefcon, const A_char*, AEGP_PluginID*) { return PF_Err_OUT_OF_MEMORY; }

A_Err RefuseHook(AEGP_PluginID, AEGP_IdleHook, AEGP_IdleRefcon) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }

// Each suite of the sign-on missing, and each registration refused: global
// setup answers the error (516 for a missing suite, else the host's), no
// parameters are set up, nothing is left acquired, and no idle hook exists.
TEST(RipplefoldRefusals, GlobalSetupAnswersEveryRefusal) {
  static AEGP_UtilitySuite3 refusingUtility;
  static AEGP_RegisterSuite6 refusingRegister;
  const struct {
    const char* name;
    void (*refuse)(svhost::SuiteRegistry&);
    PF_Err result;
    size_t clients; // signed on before the refusal
  } kCases[] = {
      {"no AEGP Utility Suite", [](svhost::SuiteRegistry& s) { s.Remove(kAEGPUtilitySuite, 3); },
       PF_Err_BAD_CALLBACK_PARAM, 0},
      {"no AEGP Register Suite", [](svhost::SuiteRegistry& s) { s.Remove(kAEGPRegisterSuite, 6); },
       PF_Err_BAD_CALLBACK_PARAM, 1},
      {"client refused",
       [](svhost::SuiteRegistry& s) {
         refusingUtility = *static_cast<const AEGP_UtilitySuite3*>(s.Find(kAEGPUtilitySuite, 3));
         refusingUtility.AEGP_RegisterWithAEGP = RefuseClient;
         s.Add(kAEGPUtilitySuite, 3, &refusingUtility);
       },
       PF_Err_OUT_OF_MEMORY, 0},
      {"idle hook refused",
       [](svhost::SuiteRegistry& s) {
         refusingRegister = *static_cast<const AEGP_RegisterSuite6*>(s.Find(kAEGPRegisterSuite, 6));
         refusingRegister.AEGP_RegisterIdleHook = RefuseHook;
         s.Add(kAEGPRegisterSuite, 6, &refusingRegister);
       },
       PF_Err_INTERNAL_STRUCT_DAMAGED, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svhost::Host host;
    c.refuse(host.suites());
    svhost::LoadedPlugin& plugin = host.LoadPlugin(svtest::RipplefoldPlugin());
    EXPECT_EQ(plugin.globalSetupResult, c.result);
    EXPECT_FALSE(plugin.paramsSetUp);
    EXPECT_EQ(host.aegp().Clients().size(), c.clients);
    EXPECT_TRUE(host.aegp().IdleHooks().empty());
    EXPECT_EQ(host.messages().List(),
              Messages{"sv Ripplefold (GLOBAL_SETUP) returned error " + std::to_string(c.result)});
    host.RunIdle(1);
    EXPECT_EQ(host.idleLog().calls, 0);
  }
}

// ---------------------------------------------------------------- parameter setup

// The host's add_param and register_ui as a refusing host answers them:
// add_param fails at call `failAt` (0: never), register_ui with `uiError`.
struct ParamsHost {
  static int calls, failAt, uiCalls;
  static PF_Err addError, uiError;
  static PF_Err AddParam(PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) {
    ++calls;
    return calls == failAt ? addError : PF_Err_NONE;
  }
  static PF_Err RegisterUi(PF_ProgPtr, PF_CustomUIInfo*) {
    ++uiCalls;
    return uiError;
  }
};
int ParamsHost::calls = 0, ParamsHost::failAt = 0, ParamsHost::uiCalls = 0;
PF_Err ParamsHost::addError = PF_Err_NONE, ParamsHost::uiError = PF_Err_NONE;

// add_param failing stops the declaration there: its error is the result,
// the custom UI is not declared and num_params is not set. register_ui
// failing is the result with num_params already set.
TEST(RipplefoldRefusals, ParameterSetupStopsAtTheFirstRefusal) {
  constexpr A_long kUntouched = 77;
  const struct {
    const char* name;
    int failAt;
    PF_Err addError, uiError;
    PF_Err result;
    int addCalls, uiCalls;
    A_long numParams;
  } kCases[] = {
      {"first add_param", 1, PF_Err_OUT_OF_MEMORY, 0, PF_Err_OUT_OF_MEMORY, 1, 0, kUntouched},
      {"twelfth add_param", 12, PF_Err_INVALID_INDEX, 0, PF_Err_INVALID_INDEX, 12, 0, kUntouched},
      {"last add_param", 23, PF_Err_UNRECOGNIZED_PARAM_TYPE, 0, PF_Err_UNRECOGNIZED_PARAM_TYPE, 23, 0, kUntouched},
      {"register_ui", 0, 0, PF_Err_INVALID_CALLBACK, PF_Err_INVALID_CALLBACK, 23, 1, 24},
      {"nothing refused", 0, 0, 0, PF_Err_NONE, 23, 1, 24},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::ProjectFixture f;
    svhost::EffectInstance& fx = f.Apply(svtest::RipplefoldPlugin());
    ParamsHost::calls = ParamsHost::uiCalls = 0;
    ParamsHost::failAt = c.failAt;
    ParamsHost::addError = c.addError;
    ParamsHost::uiError = c.uiError;
    PF_Err result = -1;
    A_long numParams = 0;
    f.host.CallInCommand(fx, PF_Cmd_PARAMS_SETUP,
                         [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output) {
                           in->inter.add_param = ParamsHost::AddParam;
                           in->inter.register_ui = ParamsHost::RegisterUi;
                           out->num_params = kUntouched;
                           result = fx.plugin->entry(PF_Cmd_PARAMS_SETUP, in, out, params, output, nullptr);
                           numParams = out->num_params;
                           return PF_Err_NONE;
                         });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ParamsHost::calls, c.addCalls);
    EXPECT_EQ(ParamsHost::uiCalls, c.uiCalls);
    EXPECT_EQ(numParams, c.numParams);
  }
}

// ---------------------------------------------------------------- the record without memory

// The host's handle calls with allocation refused: disposals go to the host
// and are counted per handle.
struct NoMemory {
  static PF_UtilCallbacks real;
  static std::vector<PF_Handle> disposed;
  static PF_Handle NewHandle(A_u_long) { return nullptr; }
  static void DisposeHandle(PF_Handle h) {
    disposed.push_back(h);
    real.host_dispose_handle(h);
  }
};
PF_UtilCallbacks NoMemory::real{};
std::vector<PF_Handle> NoMemory::disposed;

// Setup, and re-setup with or without the old record, when the host has no
// memory for a new one: out of memory, no record handed over, and an old
// record disposed exactly once (by re-setup, which the host handed it).
TEST(RipplefoldRefusals, RecordWithoutMemory) {
  const struct {
    const char* name;
    PF_Cmd cmd;
    bool handOldRecord;
  } kCases[] = {
      {"setup", PF_Cmd_SEQUENCE_SETUP, false},
      {"re-setup without a record", PF_Cmd_SEQUENCE_RESETUP, false},
      {"re-setup with the old record", PF_Cmd_SEQUENCE_RESETUP, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::ProjectFixture f;
    svhost::EffectInstance& fx = f.Apply(svtest::RipplefoldPlugin());
    PF_Handle old = fx.sequenceData;
    ASSERT_NE(old, nullptr);
    if (!c.handOldRecord) {
      f.host.handles().Dispose(old);
      fx.sequenceData = nullptr;
    }
    const size_t liveBefore = f.host.handles().LiveCount();
    NoMemory::disposed.clear();
    PF_Err result = -1;
    PF_Handle handedOver = reinterpret_cast<PF_Handle>(1);
    f.host.CallInCommand(fx, c.cmd, [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output) {
      NoMemory::real = *in->utils;
      PF_UtilCallbacks refusing = *in->utils;
      refusing.host_new_handle = NoMemory::NewHandle;
      refusing.host_dispose_handle = NoMemory::DisposeHandle;
      in->utils = &refusing;
      result = fx.plugin->entry(c.cmd, in, out, params, output, nullptr);
      handedOver = out->sequence_data;
      return result;
    });
    EXPECT_EQ(result, PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(handedOver, nullptr);
    EXPECT_EQ(fx.sequenceData, nullptr);
    EXPECT_EQ(NoMemory::disposed, c.handOldRecord ? std::vector<PF_Handle>{old} : std::vector<PF_Handle>{});
    EXPECT_EQ(f.host.handles().LiveCount(), liveBefore - (c.handOldRecord ? 1 : 0));
    const std::string cmd = svhost::Host::CommandName(c.cmd);
    EXPECT_EQ(f.host.messages().List(), Messages{"sv Ripplefold (" + cmd + ") returned error 4"});
    // Set-down of the instance that has no record disposes nothing more.
    f.host.messages().Clear();
    f.host.Shutdown();
    EXPECT_EQ(NoMemory::disposed.size(), c.handOldRecord ? 1u : 0u);
    EXPECT_EQ(f.host.messages().List(), Messages{});
  }
}

// The host's lock call refused: handles are made and disposed as usual but
// never locked.
struct NoLocks {
  static PF_UtilCallbacks real;
  static std::vector<PF_Handle> made, disposed;
  static PF_Handle NewHandle(A_u_long size) {
    made.push_back(real.host_new_handle(size));
    return made.back();
  }
  static void* Lock(PF_Handle) { return nullptr; }
  static void DisposeHandle(PF_Handle h) {
    disposed.push_back(h);
    real.host_dispose_handle(h);
  }
};
PF_UtilCallbacks NoLocks::real{};
std::vector<PF_Handle> NoLocks::made, NoLocks::disposed;

// Setup and re-setup when the new handle cannot be locked: out of memory,
// the new handle disposed and never handed over (an old record handed to
// re-setup is disposed as well), nothing unlocked that was not locked, and
// later commands find no record rather than an uninitialised one.
TEST(RipplefoldRefusals, UnlockableRecordIsNeverHandedOver) {
  const struct {
    const char* name;
    PF_Cmd cmd;
    bool handOldRecord;
  } kCases[] = {
      {"setup", PF_Cmd_SEQUENCE_SETUP, false},
      {"re-setup with the old record", PF_Cmd_SEQUENCE_RESETUP, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    svtest::ProjectFixture f;
    svhost::EffectInstance& fx = f.Apply(svtest::RipplefoldPlugin());
    PF_Handle old = fx.sequenceData;
    if (!c.handOldRecord) {
      f.host.handles().Dispose(old);
      fx.sequenceData = nullptr;
    }
    NoLocks::made.clear();
    NoLocks::disposed.clear();
    PF_Err result = -1;
    f.host.CallInCommand(fx, c.cmd, [&](PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output) {
      NoLocks::real = *in->utils;
      PF_UtilCallbacks refusing = *in->utils;
      refusing.host_new_handle = NoLocks::NewHandle;
      refusing.host_lock_handle = NoLocks::Lock;
      refusing.host_dispose_handle = NoLocks::DisposeHandle;
      in->utils = &refusing;
      result = fx.plugin->entry(c.cmd, in, out, params, output, nullptr);
      return result;
    });
    EXPECT_EQ(result, PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(fx.sequenceData, nullptr);
    ASSERT_EQ(NoLocks::made.size(), 1u);
    std::vector<PF_Handle> expected;
    if (c.handOldRecord) expected.push_back(old);
    expected.push_back(NoLocks::made[0]);
    EXPECT_EQ(NoLocks::disposed, expected);
    const std::string cmd = svhost::Host::CommandName(c.cmd);
    EXPECT_EQ(f.host.messages().List(), Messages{"sv Ripplefold (" + cmd + ") returned error 4"});
    // The panel's events find no record and change nothing.
    f.host.messages().Clear();
    f.host.Send(fx, PF_Cmd_UPDATE_PARAMS_UI);
    f.host.Shutdown();
    EXPECT_EQ(f.host.messages().List(), Messages{});
  }
}

} // namespace
