// The host at rest: every registered idle hook is called with its client's
// global refcon and its own refcon, in a context of its own ("IDLE") whose
// suite balance and result are reported per call; the idle action and what
// project.json records of it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/host.h"
#include "report/project_json.h"
#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"
#include "trace_lines.h"

using nlohmann::json;

namespace {

// A hook whose refcon is this record: it notes each call and answers as told.
struct SpyHook {
  // Checks the host's idle round: Spy is a plain hook function whose refcon is a SpyHook, which
  // records each call and answers as that record says. It also shares one global call order,
  // g_order, so the tests can see which hook ran when. Each test registers clients for SpyPlugin
  // through host.aegp(), attaches hooks, runs rounds with RunIdle, and reads back the per-call
  // messages, the trace file, idleLog and project.json. The last tests reach the Register and
  // Utility suites through host.suites(), and drive the "idle" scenario action through Load, Build
  // and Run.
  A_long sleep = -1; // what to leave in max_sleep; -1 leaves it alone
  A_Err result = 0;
  bool acquire = false; // acquires the Utility Suite through the basic suite ...
  bool release = false; // ... and releases it again
  std::vector<void*> globalRefcons;
  std::vector<A_long> sleepsIn;
};

// Global because Spy is a plain function with no other way back to the test; cleared before the
// rounds it checks.
std::vector<const SpyHook*> g_order; // which spy was called, in order

// Records the call order, the global refcon and the incoming max_sleep, then answers as the
// refcon's record says.
A_Err Spy(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon refcon, A_long* max_sleep) {
  auto* spy = static_cast<SpyHook*>(refcon);
  g_order.push_back(spy);
  spy->globalRefcons.push_back(global_refcon);
  spy->sleepsIn.push_back(*max_sleep);
  if (spy->sleep >= 0) *max_sleep = spy->sleep;
  // Acquiring without releasing leaves the suite count unbalanced for this call, which the host
  // reports as a message.
  const SPBasicSuite* basic = svhost::BasicSuite();
  const void* suite = nullptr;
  if (spy->acquire) basic->AcquireSuite(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3, &suite);
  if (spy->release) basic->ReleaseSuite(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3);
  return spy->result;
}

// A plug-in the clients belong to; its library is never opened.
svhost::LoadedPlugin SpyPlugin() {
  svhost::LoadedPlugin plugin;
  // The messages call the plug-in "spy", the name this property gives.
  plugin.pipl.properties.push_back({"eMNA", "spy", 0});
  plugin.owner = -1000;
  return plugin;
}

const auto* RegisterSuite(svhost::Host& host) {
  // Find hands back an untyped table; it is cast to version 6 of the Register Suite.
  return static_cast<const AEGP_RegisterSuite6*>(host.suites().Find(kAEGPRegisterSuite, kAEGPRegisterSuiteVersion6));
}

} // namespace

TEST(IdleHooks, EveryHookIsCalledEachRoundWithItsRefcons) {
  svhost::Host host;
  svhost::LoadedPlugin plugin = SpyPlugin();
  int global_a = 0, global_b = 0;
  SpyHook first, second, third;
  first.sleep = 400;
  // The second keeps sleep at -1, so it leaves max_sleep as handed in.
  third.sleep = 700; // the second leaves the host's default
  const AEGP_PluginID a = host.aegp().Register(plugin, "A", &global_a);
  const AEGP_PluginID b = host.aegp().Register(plugin, "B", &global_b);
  EXPECT_EQ(a, svhost::AegpClients::kFirstPluginId);
  // Plug-in ids are handed out in registration order, one apart, from kFirstPluginId.
  EXPECT_EQ(b, a + 1);
  ASSERT_TRUE(host.aegp().AddIdleHook(a, Spy, &first));
  ASSERT_TRUE(host.aegp().AddIdleHook(b, Spy, &second));
  ASSERT_TRUE(host.aegp().AddIdleHook(b, Spy, &third));
  // Before any round the report lists no hooks, even though three are registered, and maxSleep is
  // null.
  EXPECT_EQ(svhost::ProjectToJson(host)["idle"], json({{"calls", 0}, {"maxSleep", nullptr}, {"hooks", json::array()}}));

  g_order.clear();
  host.RunIdle(2);
  // Every hook runs once per round in registration order, for two rounds.
  EXPECT_EQ(g_order, (std::vector<const SpyHook*>{&first, &second, &third, &first, &second, &third}));
  struct Expected {
    const SpyHook& spy;
    void* global;
  } expected[] = {{first, &global_a}, {second, &global_b}, {third, &global_b}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.spy.globalRefcons, (std::vector<void*>{e.global, e.global}));
    // Every call is handed the default, so a value left by one hook never carries into the next.
    EXPECT_EQ(e.spy.sleepsIn, (std::vector<A_long>{svhost::kDefaultIdleSleepMs, svhost::kDefaultIdleSleepMs}));
  }
  // Per hook: its client, call count, the max_sleep it left and its result; the second left the
  // default untouched.
  const json hooks = {
      {{"pluginId", a}, {"client", "A"}, {"calls", 2}, {"maxSleep", 400}, {"result", 0}},
      {{"pluginId", b}, {"client", "B"}, {"calls", 2}, {"maxSleep", svhost::kDefaultIdleSleepMs}, {"result", 0}},
      {{"pluginId", b}, {"client", "B"}, {"calls", 2}, {"maxSleep", 700}, {"result", 0}}};
  // The host sleeps no longer than the most impatient hook asked.
  EXPECT_EQ(svhost::ProjectToJson(host)["idle"],
            json({{"calls", 6}, {"maxSleep", svhost::kDefaultIdleSleepMs}, {"hooks", hooks}}));
  // Balanced hooks returning 0 produce no messages.
  EXPECT_TRUE(host.messages().List().empty());
}

TEST(IdleHooks, EachCallIsTracedAndReportedLikeACommand) {
  struct Case {
    const char* name;
    bool acquire, release;
    A_Err result;
    const char* message; // reported once per call, or nothing
  } cases[] = {
      {"balanced", true, true, 0, nullptr},
      {"not released", true, false, 0, "spy (IDLE): suite \"AEGP Utility Suite\" version 3 acquired and not released"},
      {"error", false, false, 7, "spy (IDLE) returned error 7"},
  };
  const std::string dir = svtest::ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One trace file per case, numbered by the case's index.
    const std::string trace = dir + "/" + std::to_string(&c - cases) + ".jsonl";
    // The third option is the trace file path; with it set, suite calls are written as JSON lines.
    svhost::Host host(svhost::HostOptions{PF_FourCC("FXTC"), {13, 28}, trace});
    svhost::LoadedPlugin plugin = SpyPlugin();
    SpyHook spy;
    spy.acquire = c.acquire;
    spy.release = c.release;
    spy.result = c.result;
    ASSERT_TRUE(host.aegp().AddIdleHook(host.aegp().Register(plugin, "S", nullptr), Spy, &spy));
    host.RunIdle(2);

    const std::vector<std::string> messages =
        c.message ? std::vector<std::string>{c.message, c.message} : std::vector<std::string>{};
    EXPECT_EQ(host.messages().List(), messages);
    const auto lines = svtest::ReadTraceLines(trace);
    // Each traced suite call is tagged IDLE; bools add as 0 or 1, so "not released" gives 2 × 1 =
    // 2 lines and "error" gives none.
    EXPECT_EQ(svtest::TraceLinesWith(lines, "cmd", "IDLE").size(), 2u * (c.acquire + c.release));
    // No suite call escapes without a command name.
    EXPECT_EQ(svtest::TraceLinesWith(lines, "cmd", "").size(), 0u);
    // idleLog keeps the hook's result as the last call returned it.
    EXPECT_EQ(host.idleLog().hooks.at(0).result, c.result);
  }
}

TEST(AegpRegisterSuite, IdleHooksOnlyForRegisteredClients) {
  svhost::Host host;
  svhost::LoadedPlugin plugin = SpyPlugin();
  // The only client, so known + 1 names no one.
  const AEGP_PluginID known = host.aegp().Register(plugin, "K", nullptr);
  SpyHook spy;
  struct Case {
    const char* name;
    AEGP_PluginID id;
    AEGP_IdleHook hook;
    A_Err result;
  } cases[] = {
      {"no client", 0, Spy, PF_Err_BAD_CALLBACK_PARAM},
      {"unknown id", known + 1, Spy, PF_Err_BAD_CALLBACK_PARAM},
      {"no function", known, nullptr, PF_Err_BAD_CALLBACK_PARAM},
      {"registered client", known, Spy, PF_Err_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each rejected case must leave the hook table as it was.
    EXPECT_EQ(RegisterSuite(host)->AEGP_RegisterIdleHook(c.id, c.hook, &spy), c.result);
  }
  // Only the one valid registration is kept.
  ASSERT_EQ(host.aegp().IdleHooks().size(), 1u);
  EXPECT_EQ(host.aegp().IdleHooks()[0].pluginId, known);
  EXPECT_EQ(host.aegp().IdleHooks()[0].refcon, &spy);
}

TEST(AegpUtilitySuite, RegistrationNeedsACallingPlugin) {
  svhost::Host host;
  const auto* utility =
      static_cast<const AEGP_UtilitySuite3*>(host.suites().Find(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3));
  AEGP_PluginID id = -1;
  // A null plug-in pointer is refused, id is left as it was, and no client is added.
  EXPECT_EQ(utility->AEGP_RegisterWithAEGP(nullptr, "nobody", &id), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(id, -1);
  EXPECT_TRUE(host.aegp().Clients().empty());
}

TEST(AegpSuites, EveryFunctionAnswersAndIsTraced) {
  const std::string trace = svtest::ScratchDir() + "/trace.jsonl";
  svhost::Host host(svhost::HostOptions{PF_FourCC("FXTC"), {13, 28}, trace});
  const auto* u =
      static_cast<const AEGP_UtilitySuite3*>(host.suites().Find(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3));
  const auto* r = RegisterSuite(host);
  ASSERT_NE(u, nullptr);
  ASSERT_NE(r, nullptr);
  // The answer given by functions the host does not implement.
  constexpr A_Err kNo = PF_Err_INVALID_CALLBACK;
  struct Case {
    const char* suite;
    const char* fn;
    std::function<A_Err()> call;
    A_Err result;
  } cases[] = {
      {kAEGPUtilitySuite, "AEGP_ReportInfo", [&] { return u->AEGP_ReportInfo(0, "x"); }, kNo},
      {kAEGPUtilitySuite, "AEGP_GetDriverPluginInitFuncVersion",
       [&] { return u->AEGP_GetDriverPluginInitFuncVersion(nullptr, nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_GetDriverImplementationVersion",
       [&] { return u->AEGP_GetDriverImplementationVersion(nullptr, nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_StartQuietErrors", [&] { return u->AEGP_StartQuietErrors(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_EndQuietErrors", [&] { return u->AEGP_EndQuietErrors(false, nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_GetLastErrorMessage", [&] { return u->AEGP_GetLastErrorMessage(0, nullptr, nullptr); },
       kNo},
      {kAEGPUtilitySuite, "AEGP_StartUndoGroup", [&] { return u->AEGP_StartUndoGroup("Repeat"); }, PF_Err_NONE},
      {kAEGPUtilitySuite, "AEGP_EndUndoGroup", [&] { return u->AEGP_EndUndoGroup(); }, PF_Err_NONE},
      {kAEGPUtilitySuite, "AEGP_RegisterWithAEGP", [&] { return u->AEGP_RegisterWithAEGP(nullptr, "x", nullptr); },
       PF_Err_BAD_CALLBACK_PARAM},
      {kAEGPUtilitySuite, "AEGP_GetMainHWND", [&] { return u->AEGP_GetMainHWND(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_ShowHideAllFloaters", [&] { return u->AEGP_ShowHideAllFloaters(true); }, kNo},
      {kAEGPUtilitySuite, "AEGP_PaintPalGetForeColor", [&] { return u->AEGP_PaintPalGetForeColor(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_PaintPalGetBackColor", [&] { return u->AEGP_PaintPalGetBackColor(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_PaintPalSetForeColor", [&] { return u->AEGP_PaintPalSetForeColor(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_PaintPalSetBackColor", [&] { return u->AEGP_PaintPalSetBackColor(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_CharPalGetFillColor", [&] { return u->AEGP_CharPalGetFillColor(nullptr, nullptr); },
       kNo},
      {kAEGPUtilitySuite, "AEGP_CharPalGetStrokeColor", [&] { return u->AEGP_CharPalGetStrokeColor(nullptr, nullptr); },
       kNo},
      {kAEGPUtilitySuite, "AEGP_CharPalSetFillColor", [&] { return u->AEGP_CharPalSetFillColor(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_CharPalSetStrokeColor", [&] { return u->AEGP_CharPalSetStrokeColor(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_CharPalIsFillColorUIFrontmost",
       [&] { return u->AEGP_CharPalIsFillColorUIFrontmost(nullptr); }, kNo},
      {kAEGPUtilitySuite, "AEGP_ConvertFpLongToHSFRatio", [&] { return u->AEGP_ConvertFpLongToHSFRatio(0.5, nullptr); },
       kNo},
      {kAEGPUtilitySuite, "AEGP_ConvertHSFRatioToFpLong",
       [&] {
         return u->AEGP_ConvertHSFRatioToFpLong(A_Ratio{1, 2}, nullptr);
       },
       kNo},
      {kAEGPUtilitySuite, "AEGP_CauseIdleRoutinesToBeCalled", [&] { return u->AEGP_CauseIdleRoutinesToBeCalled(); },
       kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterCommandHook",
       [&] { return r->AEGP_RegisterCommandHook(0, 0, 0, nullptr, nullptr); }, kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterUpdateMenuHook",
       [&] { return r->AEGP_RegisterUpdateMenuHook(0, nullptr, nullptr); }, kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterDeathHook", [&] { return r->AEGP_RegisterDeathHook(0, nullptr, nullptr); },
       kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterVersionHook", [&] { return r->AEGP_RegisterVersionHook(0, nullptr, nullptr); },
       kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterAboutStringHook",
       [&] { return r->AEGP_RegisterAboutStringHook(0, nullptr, nullptr); }, kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterAboutHook", [&] { return r->AEGP_RegisterAboutHook(0, nullptr, nullptr); },
       kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterArtisan",
       [&] { return r->AEGP_RegisterArtisan(nullptr, nullptr, "m", "n", nullptr); }, kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterIO", [&] { return r->AEGP_RegisterIO(0, nullptr, nullptr, nullptr); }, kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterIdleHook", [&] { return r->AEGP_RegisterIdleHook(0, nullptr, nullptr); },
       PF_Err_BAD_CALLBACK_PARAM},
      {kAEGPRegisterSuite, "AEGP_RegisterInteractiveArtisan",
       [&] { return r->AEGP_RegisterInteractiveArtisan(nullptr, nullptr, "m", "n", nullptr); }, kNo},
      {kAEGPRegisterSuite, "AEGP_RegisterPresetLocalizationString",
       [&] { return r->AEGP_RegisterPresetLocalizationString("a", "b"); }, kNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fn);
    // The lambda captures u and r by reference, so each call goes through the live suite tables.
    EXPECT_EQ(c.call(), c.result);
    const auto lines = svtest::ReadTraceLines(trace);
    ASSERT_FALSE(lines.empty());
    // One line per call, naming the function the table slot is meant to hold.
    const json& last = lines.back();
    EXPECT_EQ(last["fn"], c.fn);
    EXPECT_EQ(last["suite"], c.suite);
    EXPECT_EQ(last["result"], c.result);
    // The trace grows by exactly one line per call, whatever the call returns.
    EXPECT_EQ(lines.size(), size_t(&c - cases + 1));
  }
}

TEST(IdleAction, CountIsAWholeNumberFromOne) {
  struct Case {
    json action;
    // Without count one round runs; a refused action must run none.
    long long calls;   // hook calls made when the action is accepted
    const char* error; // part of the refusal otherwise
  } cases[] = {
      {{{"do", "idle"}}, 1, nullptr},
      {{{"do", "idle"}, {"count", 3}}, 3, nullptr},
      {{{"do", "idle"}, {"count", 0}}, 0, "actions[0].count: must lie between"},
      {{{"do", "idle"}, {"count", 2.5}}, 0, "actions[0].count: a whole number is expected"},
      {{{"do", "idle"}, {"count", "2"}}, 0, "actions[0].count: a number is expected"},
      {{{"do", "idle"}, {"times", 2}}, 0, "actions[0].times: unknown key"},
  };
  const std::string dir = svtest::ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action.dump());
    const std::string file =
        svtest::WriteJson(dir + "/scenario" + std::to_string(&c - cases) + ".json", {{"actions", {c.action}}});
    svhost::Host host;
    svhost::LoadedPlugin plugin = SpyPlugin();
    SpyHook spy;
    ASSERT_TRUE(host.aegp().AddIdleHook(host.aegp().Register(plugin, "S", nullptr), Spy, &spy));
    // Load is outside the try, so each refusal must come from Build or Run for the case to pass.
    svhost::Scenario scenario = svhost::Scenario::Load(file);
    try {
      scenario.Build(host);
      svhost::ActionContext ctx{host, dir, dir};
      scenario.Run(ctx);
      // Reaching this line means the action was accepted, which only the two cases with no error
      // allow.
      EXPECT_EQ(c.error, nullptr) << "accepted";
    } catch (const std::runtime_error& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // Refused actions leave the call count at zero.
    EXPECT_EQ(host.idleLog().calls, c.calls);
  }
}
