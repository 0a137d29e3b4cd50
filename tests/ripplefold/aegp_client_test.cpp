// Ripplefold's sign-on as an AEGP client and its idle hook, as svhost sees
// them: registered once per load of the library, with the refcons the hook is
// then called with, and again by a new host after the library was closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <fstream>
#include <vector>

#include "project_fixture.h"
#include "run_process.h"
#include "scenario_files.h"
#include "trace_lines.h"

using nlohmann::json;

namespace {

// The host's view of one load: clients, hooks, and the registrations traced.
struct Registrations {
  size_t clients = 0;
  size_t hooks = 0;
  size_t clientCalls = 0;
  size_t hookCalls = 0;
};

Registrations Count(svhost::Host& host, const std::string& trace_path) {
  const auto lines = svtest::ReadTraceLines(trace_path);
  return {host.aegp().Clients().size(), host.aegp().IdleHooks().size(),
          svtest::TraceLinesWith(lines, "fn", "AEGP_RegisterWithAEGP").size(),
          svtest::TraceLinesWith(lines, "fn", "AEGP_RegisterIdleHook").size()};
}

void ExpectRegistrations(const Registrations& got, size_t expected) {
  EXPECT_EQ(got.clients, expected);
  EXPECT_EQ(got.hooks, expected);
  EXPECT_EQ(got.clientCalls, expected);
  EXPECT_EQ(got.hookCalls, expected);
}

// The hook's refcon is its plug-in ID widened to pointer size; the client's
// global refcon is the basic suite it was given.
void ExpectRipplefoldClient(svhost::Host& host) {
  ASSERT_EQ(host.aegp().Clients().size(), 1u);
  const svhost::AegpClient& client = host.aegp().Clients()[0];
  EXPECT_EQ(client.name, "3Dediv");
  EXPECT_EQ(client.id, svhost::AegpClients::kFirstPluginId);
  EXPECT_EQ(client.globalRefcon, static_cast<void*>(svhost::BasicSuite()));
  EXPECT_EQ(client.plugin->MatchName(), "sv Ripplefold");
  ASSERT_EQ(host.aegp().IdleHooks().size(), 1u);
  const svhost::IdleHook& hook = host.aegp().IdleHooks()[0];
  EXPECT_EQ(hook.pluginId, client.id);
  EXPECT_EQ(hook.refcon, reinterpret_cast<void*>(static_cast<intptr_t>(client.id)));
}

// What the spy saw of each hook call before handing it on to Ripplefold's.
struct SeenCall {
  void* globalRefcon;
  void* refcon;
  A_long maxSleepIn;
};
std::vector<SeenCall> g_seen;
AEGP_IdleHook g_wrapped = nullptr;

A_Err SpyHook(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon refcon, A_long* max_sleep) {
  g_seen.push_back({global_refcon, refcon, *max_sleep});
  return g_wrapped(global_refcon, refcon, max_sleep);
}

} // namespace

TEST(RipplefoldAegpClient, RegisteredOncePerLoadAndOnlyWhereGlobalSetupRuns) {
  struct Case {
    const char* name;
    A_long hostId;
    size_t registrations;
  } cases[] = {{"FXTC", PF_FourCC("FXTC"), 1}, {"PrMr", PF_FourCC("PrMr"), 0}};
  const std::string dir = svtest::ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = dir + "/" + c.name + ".jsonl";
    svtest::ProjectFixture f(svhost::HostOptions{c.hostId, {13, 28}, trace});
    svhost::LoadedPlugin& plugin = f.host.LoadPlugin(svtest::RipplefoldPlugin());
    // Loading the same library again, applying instances and reloading the
    // project do not send global setup again.
    f.host.LoadPlugin(svtest::RipplefoldPlugin());
    if (plugin.Usable()) {
      f.Apply(svtest::RipplefoldPlugin());
      f.Apply(svtest::RipplefoldPlugin());
      f.host.Reload();
    }
    ExpectRegistrations(Count(f.host, trace), c.registrations);
    if (c.registrations) ExpectRipplefoldClient(f.host);
  }
}

TEST(RipplefoldAegpClient, ANewHostAfterTheLibraryWasClosedRegistersAgain) {
  const std::string dir = svtest::ScratchDir();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("host " + std::to_string(round));
    const std::string trace = dir + "/host" + std::to_string(round) + ".jsonl";
    svhost::Host host(svhost::HostOptions{PF_FourCC("FXTC"), {13, 28}, trace});
    host.LoadPlugin(svtest::RipplefoldPlugin());
    ExpectRegistrations(Count(host, trace), 1);
    ExpectRipplefoldClient(host);
    host.RunIdle(1); // the hook of this load is live
    EXPECT_EQ(host.idleLog().maxSleep, 1000);
    host.Shutdown();
    // The library is closed (and unloaded: the next host's global setup runs
    // in a fresh copy); its hook is no longer called.
    void* still_loaded = dlopen(svtest::RipplefoldPlugin().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still_loaded, nullptr);
    if (still_loaded) dlclose(still_loaded);
    EXPECT_TRUE(host.aegp().IdleHooks().empty());
    EXPECT_TRUE(host.aegp().Clients().empty());
    host.RunIdle(1);
    EXPECT_EQ(host.idleLog().calls, 1);
    EXPECT_TRUE(host.messages().List().empty());
  }
}

TEST(RipplefoldIdleHook, CalledWithItsRefconsAndAnswersOneSecond) {
  svhost::Host host;
  host.LoadPlugin(svtest::RipplefoldPlugin());
  ASSERT_EQ(host.aegp().IdleHooks().size(), 1u);
  svhost::IdleHook& hook = host.aegp().IdleHooks()[0];
  g_wrapped = hook.function;
  g_seen.clear();
  hook.function = SpyHook;

  host.RunIdle(3);
  ASSERT_EQ(g_seen.size(), 3u);
  const void* widened_id = reinterpret_cast<void*>(static_cast<intptr_t>(svhost::AegpClients::kFirstPluginId));
  for (const SeenCall& call : g_seen) {
    EXPECT_EQ(call.globalRefcon, static_cast<void*>(svhost::BasicSuite()));
    EXPECT_EQ(call.refcon, widened_id);
    EXPECT_EQ(call.maxSleepIn, svhost::kDefaultIdleSleepMs);
  }
  const svhost::IdleLog& log = host.idleLog();
  EXPECT_EQ(log.calls, 3);
  EXPECT_EQ(log.maxSleep, 1000);
  ASSERT_EQ(log.hooks.size(), 1u);
  EXPECT_EQ(log.hooks[0].calls, 3);
  EXPECT_EQ(log.hooks[0].maxSleep, 1000);
  EXPECT_EQ(log.hooks[0].result, 0);
  EXPECT_TRUE(host.messages().List().empty());
}

TEST(RipplefoldIdleHook, IdleActionRecordsCallsAndMaxSleepInProjectJson) {
  const std::string dir = svtest::ScratchDir();
  const json scenario = {
      {"items", {{{"id", "plate"}, {"solid", {{"width", 64}, {"height", 32}, {"color", {255, 10, 20, 30}}}}}}},
      {"comps",
       {{{"id", "main"},
         {"width", 64},
         {"height", 32},
         {"layers",
          {{{"name", "Source"}, {"source", "plate"}, {"effects", {{{"plugin", svtest::RipplefoldPlugin()}}}}}}}}}},
      {"actions", {{{"do", "idle"}, {"count", 3}}, {{"do", "reload"}}, {{"do", "idle"}}}}};
  const svtest::ProcessResult r = svtest::RunProcess(
      {svtest::SvhostExe(), "run", svtest::WriteJson(dir + "/scenario.json", scenario), "--out", dir + "/out"});
  ASSERT_EQ(r.exitCode, 0);
  std::ifstream in(dir + "/out/project.json");
  const json project = json::parse(in);
  const json expected = {
      {"calls", 4},
      {"maxSleep", 1000},
      {"hooks", {{{"pluginId", 100}, {"client", "3Dediv"}, {"calls", 4}, {"maxSleep", 1000}, {"result", 0}}}}};
  EXPECT_EQ(project["idle"], expected);
  EXPECT_EQ(project["messages"], json::array());
}
