// `svhost validate` through the built svhost: our two effects pass every
// check, each broken test effect fails the check made for its fault with a
// reason that names it, a failure replays with --seed and --only, the JSON
// report says what standard output says, and a plug-in can neither leave
// processes behind nor forge a check's report.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_process.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace {

using svtest::RunProcess;

const std::vector<std::string> kCheckNames = {"scan",      "parameters", "render", "resources",
                                              "lifecycle", "state",      "events"};

// The status and reason of one check's line ("PASS"/"FAIL", then the text
// after the seed and the time), or "" when there is no line for it.
struct CheckLine {
  std::string status, seed, reason;
};

CheckLine LineOf(const std::string& out, const std::string& check) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string status, name, seed_word, seed, seconds, unit;
    words >> status >> name >> seed_word >> seed >> seconds >> unit;
    if ((status != "PASS" && status != "FAIL") || name != check || seed_word != "seed") continue;
    std::string reason;
    std::getline(words, reason);
    return {status, seed, reason.substr(reason.find_first_not_of(' '))};
  }
  return {};
}

std::vector<std::string> ValidateArgs(const std::string& plugin, const std::vector<std::string>& more) {
  // A crash must reach the validator as the signal it is, also in the
  // sanitizer build (whose own handler would turn it into an abort).
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> args = {"env", std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":handle_segv=0",
                                   svtest::SvhostExe(), "validate", plugin};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ValidateCommand, OurEffectsPassEveryCheck) {
  const struct {
    const char* name;
    std::string plugin;
  } kCases[] = {{"wavecrest", svtest::WavecrestPlugin()}, {"ripplefold", svtest::RipplefoldPlugin()}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = RunProcess(ValidateArgs(c.plugin, {"--strictness", "3"}));
    EXPECT_EQ(result.exitCode, 0) << result.out;
    for (const std::string& check : kCheckNames) {
      SCOPED_TRACE(check);
      EXPECT_EQ(LineOf(result.out, check).status, "PASS") << result.out;
    }
    EXPECT_NE(result.out.find("7 checks, 7 passed, 0 failed\n"), std::string::npos) << result.out;
  }
}

struct BrokenCase {
  const char* fault;
  const char* check;
  // The check's reason starts and ends so (the middle names a random frame).
  std::string reasonStart, reasonEnd;
};

bool StartsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(ValidateCommand, EachBrokenEffectFailsItsCheckWithTheReason) {
  const std::string kOutside =
      "during the render of frame 0 (layer 96 x 64, downsample 1,1): sv Broken Effect (RENDER): wrote outside a "
      "96 x 64 image the host allocated (its guard bytes were overwritten)";
  const std::string kDisagrees = "versions differ: the PiPL says 0x10000, global setup answered 0x10001";
  const BrokenCase kCases[] = {
      {"writes_outside", "render", kOutside, kOutside},
      {"leaks_handle", "resources", "the render of frame ", " left 1 handle(s) allocated"},
      {"pipl_disagrees", "scan", kDisagrees, kDisagrees},
      {"crashes_on_value", "parameters", "crashed with SIGSEGV during the render of frame ",
       ", after setting parameter 1 (\"Amount\") to 100"},
  };
  for (const BrokenCase& c : kCases) {
    SCOPED_TRACE(c.fault);
    const auto result = RunProcess(ValidateArgs(svtest::BrokenEffectPlugin(c.fault), {"--strictness", "2"}));
    EXPECT_EQ(result.exitCode, 1) << result.out;
    const CheckLine line = LineOf(result.out, c.check);
    EXPECT_EQ(line.status, "FAIL") << result.out;
    EXPECT_TRUE(StartsWith(line.reason, c.reasonStart)) << line.reason;
    EXPECT_TRUE(EndsWith(line.reason, c.reasonEnd)) << line.reason;
    EXPECT_NE(result.out.find("replay: svhost validate " + svtest::BrokenEffectPlugin(c.fault) +
                              " --seed 1 --strictness 2 --only " + c.check + "\n"),
              std::string::npos)
        << result.out;
  }
}

TEST(ValidateCommand, ACrashShowsTheLastHostCalls) {
  const auto result = RunProcess(
      ValidateArgs(svtest::BrokenEffectPlugin("crashes_on_value"), {"--only", "parameters", "--strictness", "2"}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  const size_t calls = result.out.find("     last host calls:\n");
  ASSERT_NE(calls, std::string::npos) << result.out;
  // The effect reads its slider back through the host and crashes on the
  // value it read: the last call before the crash is that check-in.
  std::istringstream lines(result.out.substr(calls));
  std::string line, last_call;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("       {", 0) == 0) last_call = line;
  EXPECT_NE(last_call.find("\"cmd\":\"RENDER\""), std::string::npos) << result.out;
  EXPECT_NE(last_call.find("\"fn\":\"checkin_param\""), std::string::npos) << result.out;
}

// Memory a plug-in allocates and loses is found by the sanitizer build's
// leak checker once the check has set everything down and unloaded the
// plug-in; the plain build cannot see it.
TEST(ValidateCommand, LostMemoryFailsTheCheckInTheSanitizerBuild) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "only the sanitizer build can find lost memory";
#endif
  const auto result = RunProcess(
      ValidateArgs(svtest::BrokenEffectPlugin("leaks_memory"), {"--only", "resources", "--strictness", "1"}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  const CheckLine line = LineOf(result.out, "resources");
  EXPECT_EQ(line.status, "FAIL") << result.out;
  EXPECT_EQ(line.reason, "memory allocated during the check was never freed (the leak report is on standard error)");
}

TEST(ValidateCommand, OneCheckReplaysWithTheRunsSeed) {
  const std::string plugin = svtest::BrokenEffectPlugin("leaks_handle");
  const auto whole = RunProcess(ValidateArgs(plugin, {"--seed", "4242", "--strictness", "2"}));
  const auto alone = RunProcess(ValidateArgs(plugin, {"--seed", "4242", "--strictness", "2", "--only", "resources"}));
  const CheckLine in_whole = LineOf(whole.out, "resources");
  const CheckLine replayed = LineOf(alone.out, "resources");
  EXPECT_EQ(in_whole.status, "FAIL") << whole.out;
  EXPECT_EQ(replayed.status, in_whole.status);
  EXPECT_EQ(replayed.seed, in_whole.seed);
  EXPECT_EQ(replayed.reason, in_whole.reason);
  EXPECT_EQ(LineOf(alone.out, "scan").status, "") << "--only runs that check alone: " << alone.out;
  const auto other_seed =
      RunProcess(ValidateArgs(plugin, {"--seed", "4243", "--strictness", "2", "--only", "resources"}));
  EXPECT_NE(LineOf(other_seed.out, "resources").seed, in_whole.seed);
}

TEST(ValidateCommand, TheJsonReportSaysWhatStandardOutputSays) {
  const std::string report = (std::filesystem::path(svtest::ScratchDir()) / "report.json").string();
  const auto result = RunProcess(ValidateArgs(svtest::BrokenEffectPlugin("pipl_disagrees"),
                                              {"--only", "scan", "--only", "render", "--json", report}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  const nlohmann::json doc = nlohmann::json::parse(svtest::ReadAll(report));
  EXPECT_EQ(doc.at("seed"), 1);
  EXPECT_EQ(doc.at("strictness"), 5);
  EXPECT_EQ(doc.at("failed"), 2);
  ASSERT_EQ(doc.at("checks").size(), 2u);
  const char* names[] = {"scan", "render"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    const nlohmann::json& check = doc.at("checks").at(i);
    EXPECT_EQ(check.at("name"), names[i]);
    EXPECT_EQ(check.at("passed"), false);
    EXPECT_EQ(check.at("reason"), LineOf(result.out, names[i]).reason);
    EXPECT_EQ(std::to_string(check.at("seed").get<uint64_t>()), LineOf(result.out, names[i]).seed);
  }
}

TEST(ValidateCommand, RefusesBadOptions) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
  } kCases[] = {
      {"unknown check", {"--only", "speed"}, 2},
      {"report onto the plug-in", {"--json", svtest::BrokenEffectPlugin("leaks_handle")}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = RunProcess(ValidateArgs(svtest::BrokenEffectPlugin("leaks_handle"), c.args));
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_EQ(result.out, "");
  }
}

} // namespace

// A plug-in that leaves a process behind (a grandchild in a session of its
// own, which outlives the process that started it) fails every check that
// loaded it, and the validator ends those processes: none is left running
// when it returns.
TEST(ValidateCommand, ProcessesAPlugInLeavesBehindFailTheCheckAndAreEnded) {
  const std::string pids = svtest::ScratchDir();
  std::vector<std::string> args = ValidateArgs(svtest::BrokenEffectPlugin("leaves_process"), {"--strictness", "1"});
  args.insert(args.begin() + 1, "BROKEN_EFFECT_PID_DIR=" + pids);
  const auto result = RunProcess(args);
  EXPECT_EQ(result.exitCode, 1) << result.out;
  for (const std::string& check : kCheckNames) {
    SCOPED_TRACE(check);
    const CheckLine line = LineOf(result.out, check);
    EXPECT_EQ(line.status, "FAIL") << result.out;
    EXPECT_TRUE(StartsWith(line.reason, "left ")) << line.reason;
    EXPECT_TRUE(EndsWith(line.reason, " running after it ended (the validator ended them)")) << line.reason;
  }
  size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(pids)) {
    ++left;
    const pid_t pid = pid_t(std::stol(entry.path().filename().string()));
    EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "process " << pid << " still runs";
  }
  EXPECT_GT(left, 0u) << "the plug-in's processes noted their IDs";
}

// A plug-in that writes what looks like a passing report to every
// descriptor it inherited and ends its process cannot pass a check: the
// report carries a secret of the check's, which the plug-in does not write.
TEST(ValidateCommand, AForgedReportFailsTheCheck) {
  const auto result = RunProcess(ValidateArgs(svtest::BrokenEffectPlugin("forges_report"), {"--strictness", "1"}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  for (const std::string& check : kCheckNames) {
    SCOPED_TRACE(check);
    const CheckLine line = LineOf(result.out, check);
    EXPECT_EQ(line.status, "FAIL") << result.out;
    EXPECT_EQ(line.reason, "the check's report was not valid: something other than the check wrote to its channel");
  }
  EXPECT_NE(result.out.find("7 checks, 0 passed, 7 failed\n"), std::string::npos) << result.out;
}
