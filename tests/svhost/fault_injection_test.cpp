// Failures injected by a scenario's "faults": the n-th call of a host
// function fails with the given error and does nothing, a suite can be made
// unavailable, each injected failure shows in the trace, and bad entries are
// refused before anything runs. Also: a host bug inside a host function comes
// back to the plug-in as a host error, never as an exception.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_call.h"
#include "scenario/scenario.h"
#include "scenario_files.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

constexpr int kRange1Output = 21; // Wavecrest's Output slider of the first range

// Wavecrest on a solid, with a one-second work area at 30 frames a second:
// a click on Apply writes 30 keyframes on the first range's Output slider.
json ApplyScenario(const json& faults) {
  json doc = json::parse(R"({
    "items": [{"id": "plate", "solid": {"width": 320, "height": 180, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 320, "height": 180, "fps": 30, "duration": 4,
               "workArea": {"start": 0, "duration": 1},
               "layers": [{"name": "Viz", "source": "plate", "effects": [{"plugin": "PLUGIN"}]}]}],
    "actions": [{"do": "click", "layer": "Viz", "effect": 0, "x": 160, "y": 7}]
  })");
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  // A null `faults` leaves the key out entirely, so the "no faults" case runs a scenario without
  // the key. BadEntriesAreRefusedBeforeAnythingRuns calls with nullptr and then sets the key
  // itself.
  if (!faults.is_null()) doc["faults"] = faults;
  return doc;
}

// The outcome of one run. error is set only when loading, building or running threw, and in that
// case every other field keeps its default.
struct FaultRun {
  std::string error;
  size_t keyframes = 0;
  std::vector<json> injected; // the trace lines of injected failures
  long long addKeyframesCalls = 0;
  std::vector<std::string> messages;
};

FaultRun RunWithTrace(const json& doc) {
  const std::string dir = svtest::ScratchDir();
  const std::string file = svtest::WriteJson(dir + "/scenario.json", doc);
  FaultRun run;
  svhost::Host host;
  // Keeping the trace in memory before the scenario loads means every line of the run is available
  // to Kept() below.
  host.trace().KeepInMemory();
  try {
    svhost::Scenario scenario = svhost::Scenario::Load(file);
    scenario.Build(host);
    svhost::ActionContext ctx{host, scenario.Directory(), dir};
    scenario.Run(ctx);
  } catch (const std::exception& e) {
    const std::string text = e.what();
    // Only the text after the first ": " is kept, so that the expectations start with the path of
    // the offending field, such as "faults[0].error: ...".
    run.error = text.substr(text.find(": ") + 2);
    return run;
  }
  // This lookup is outside the try, so an .at() on a missing comp, layer, effect or parameter
  // throws out of the test instead of setting error.
  const auto& fx = *host.project().comps.at(0)->layers.at(0)->effects.at(0);
  run.keyframes = fx.params.at(kRange1Output).keyframes.size();
  host.Shutdown();
  // Every kept AEGP_AddKeyframes line counts toward the calls, whether injected or not. A line
  // whose args carry "injected" is kept whole, for comparison with SuiteLine or BasicLine.
  for (const json& line : host.trace().Kept()) {
    if (line["fn"] == "AEGP_AddKeyframes") ++run.addKeyframesCalls;
    if (line["args"].contains("injected")) run.injected.push_back(line);
  }
  run.messages = host.messages().List();
  return run;
}

// The exact trace line expected for a suite function. The comparison is whole-object JSON
// equality, so the suite's version and the result must match as well.
json SuiteLine(const char* suite, int version, const char* fn, const json& args, int result) {
  return {{"cmd", "EVENT"}, {"api", "suite"}, {"suite", suite},  {"version", version},
          {"fn", fn},       {"args", args},   {"result", result}};
}

// The same shape for a basic-API call, without the suite and version keys.
json BasicLine(const char* fn, const json& args, int result) {
  return {{"cmd", "EVENT"}, {"api", "basic"}, {"fn", fn}, {"args", args}, {"result", result}};
}

} // namespace

// Counting is over the whole run. A fault on the 5th AddKeyframes leaves 29 of the 30 keyframes,
// and faults on calls 1 and 30 leave 28. A failed StartAddKeyframes or GetLayerParentComp leaves
// none. A suite entry matches only its version: version 4 off gives 0 keyframes, while version 3
// off changes nothing.
TEST(FaultInjection, TheFailedCallDoesNothingAndIsTraced) {
  const json injected = {{"injected", true}};
  struct Case {
    const char* name;
    json faults;
    size_t keyframes;
    std::vector<json> lines;
  } cases[] = {
      {"no faults", nullptr, 30, {}},
      {"the 5th keyframe is not added",
       json::parse(R"([{"call": "AEGP_AddKeyframes", "nth": 5, "error": 7}])"),
       29,
       {SuiteLine("AEGP Keyframe Suite", 4, "AEGP_AddKeyframes", injected, 7)}},
      {"two calls of one function fail, counted over the run",
       json::parse(R"([{"call": "AEGP_AddKeyframes", "nth": 1, "error": 1},
                       {"call": "AEGP_AddKeyframes", "nth": 30, "error": 2}])"),
       28,
       {SuiteLine("AEGP Keyframe Suite", 4, "AEGP_AddKeyframes", injected, 1),
        SuiteLine("AEGP Keyframe Suite", 4, "AEGP_AddKeyframes", injected, 2)}},
      {"nth left out fails the first call",
       json::parse(R"([{"call": "AEGP_StartAddKeyframes", "error": 513}])"),
       0,
       {SuiteLine("AEGP Keyframe Suite", 4, "AEGP_StartAddKeyframes", injected, 513)}},
      {"the work area cannot be read: nothing is written",
       json::parse(R"([{"call": "AEGP_GetLayerParentComp", "nth": 1, "error": 516}])"),
       0,
       {SuiteLine("AEGP Layer Suite", 5, "AEGP_GetLayerParentComp", injected, 516)}},
      {"the keyframe suite is unavailable",
       json::parse(R"([{"suite": "AEGP Keyframe Suite", "version": 4}])"),
       0,
       {BasicLine("AcquireSuite", {{"name", "AEGP Keyframe Suite"}, {"version", 4}, {"injected", true}}, 0x53214e46)}},
      {"another version of the suite stays available",
       json::parse(R"([{"suite": "AEGP Keyframe Suite", "version": 3}])"),
       30,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // RunWithTrace builds its own Host, so call counts and traces never carry from one case to the
    // next.
    const FaultRun run = RunWithTrace(ApplyScenario(c.faults));
    // ASSERT_EQ returns from the whole test, so a run that threw skips the remaining cases as
    // well.
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.keyframes, c.keyframes);
    EXPECT_EQ(run.injected, c.lines);
  }
}

// The Apply makes 30 AddKeyframes calls, so call 31 is never reached, and SetLayerParent is never
// called at all. Neither fault fires, and each is reported with the number of calls actually made.
TEST(FaultInjection, CallsAreCountedByNameAndUnreachedFaultsAreReported) {
  const FaultRun run = RunWithTrace(ApplyScenario(json::parse(R"([
    {"call": "AEGP_AddKeyframes", "nth": 31, "error": 1},
    {"call": "AEGP_SetLayerParent", "nth": 2, "error": 1}])")));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.keyframes, 30u);
  EXPECT_EQ(run.addKeyframesCalls, 30);
  EXPECT_TRUE(run.injected.empty());
  const std::vector<std::string> expected = {
      "injected fault never reached: AEGP_AddKeyframes call 31: only 30 call(s) were made",
      "injected fault never reached: AEGP_SetLayerParent call 2: only 0 call(s) were made"};
  std::vector<std::string> reported;
  // rfind(prefix, 0) == 0 keeps only the messages that start with "injected fault", in the order
  // in which they were given.
  for (const std::string& m : run.messages)
    if (m.rfind("injected fault", 0) == 0) reported.push_back(m);
  EXPECT_EQ(reported, expected);
}

// Each case puts one bad faults value into an otherwise valid scenario. An error must be nonzero
// and fit a signed 32-bit value. nth must be a whole number from 1 to 1000000000. A suite entry
// takes only suite and version, so nth is an unknown key there. An entry with neither call nor
// suite is reported as missing call.
TEST(FaultInjection, BadEntriesAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* name;
    json faults;
    const char* expected;
  } cases[] = {
      {"not a list", json::object(), "faults: an array is expected (value {})"},
      {"not an object", json::array({3}), "faults[0]: an object is expected (value 3)"},
      {"no error", json::parse(R"([{"call": "AEGP_AddKeyframes"}])"), "faults[0].error: missing key"},
      {"error 0", json::parse(R"([{"call": "AEGP_AddKeyframes", "error": 0}])"),
       "faults[0].error: a failure needs an error other than 0 (value 0)"},
      {"error beyond 32 bits", json::parse(R"([{"call": "AEGP_AddKeyframes", "error": 4294967296}])"),
       "faults[0].error: must lie between -2147483648 and 2147483647 (value 4294967296)"},
      {"nth 0", json::parse(R"([{"call": "AEGP_AddKeyframes", "nth": 0, "error": 1}])"),
       "faults[0].nth: must lie between 1 and 1000000000 (value 0)"},
      {"nth not whole", json::parse(R"([{"call": "AEGP_AddKeyframes", "nth": 1.5, "error": 1}])"),
       "faults[0].nth: a whole number is expected (value 1.5)"},
      {"empty name", json::parse(R"([{"call": "", "error": 1}])"),
       "faults[0].call: names no host function (value \"\")"},
      {"name not a text", json::parse(R"([{"call": 3, "error": 1}])"), "faults[0].call: a text is expected (value 3)"},
      {"unknown key", json::parse(R"([{"call": "AEGP_AddKeyframes", "error": 1, "when": 2}])"),
       "faults[0].when: unknown key"},
      {"suite without version", json::parse(R"([{"suite": "AEGP Keyframe Suite"}])"), "faults[0].version: missing key"},
      {"suite with a call key", json::parse(R"([{"suite": "AEGP Keyframe Suite", "version": 4, "nth": 1}])"),
       "faults[0].nth: unknown key"},
      {"neither call nor suite", json::parse(R"([{"nth": 1}])"), "faults[0].call: missing key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = ApplyScenario(nullptr);
    doc["faults"] = c.faults;
    EXPECT_EQ(RunWithTrace(doc).error, c.expected);
  }
}

// Serve turns an exception thrown by the body into PF_Err_INTERNAL_STRUCT_DAMAGED and records
// "host error in <name>: <text>". A throw that is not a std::exception gets the text "an unknown
// exception". Every call, failing or not, leaves exactly one trace line that carries the returned
// result.
TEST(HostCall, AHostBugComesBackAsAHostErrorWithItsText) {
  svhost::Host host;
  host.trace().KeepInMemory();
  const svhost::CallSite site = svhost::SuiteSite("Test Suite", 2);
  struct Case {
    const char* name;
    std::function<PF_Err()> call;
    PF_Err expected;
    std::string message;
  } cases[] = {
      {"std exception",
       [&] {
         return svhost::Serve(site, "T_Fails", [](svhost::HostCall&) -> PF_Err { throw std::runtime_error("boom"); });
       },
       PF_Err_INTERNAL_STRUCT_DAMAGED, "host error in T_Fails: boom"},
      {"anything else", [&] { return svhost::Serve(site, "T_Throws", [](svhost::HostCall&) -> PF_Err { throw 3; }); },
       PF_Err_INTERNAL_STRUCT_DAMAGED, "host error in T_Throws: an unknown exception"},
      {"no bug",
       [&] { return svhost::Serve(site, "T_Works", [](svhost::HostCall& call) { return call.Done(PF_Err(0), {}); }); },
       PF_Err_NONE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the messages and the kept trace for each case makes the checks below see only this
    // call's output.
    host.messages().Clear();
    host.trace().ClearKept();
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(host.messages().List(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    ASSERT_EQ(host.trace().Kept().size(), 1u);
    EXPECT_EQ(host.trace().Kept()[0]["result"], c.expected);
  }
}
