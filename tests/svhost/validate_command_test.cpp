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

const std::vector<std::string> kCheckNames = {"scan",      "parameters", "render", "declared",
                                              "resources", "lifecycle",  "state",  "events"};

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

bool StartsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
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
    EXPECT_NE(result.out.find("8 checks, 8 passed, 0 failed\n"), std::string::npos) << result.out;
  }
}

struct BrokenCase {
  const char* fault;
  const char* check;
  // The check's reason starts and ends so (the middle names a random frame).
  std::string reasonStart, reasonEnd;
};

TEST(ValidateCommand, EachBrokenEffectFailsItsCheckWithTheReason) {
  const std::string kRender =
      "during the render of frame 0 (layer 96 x 64, downsample 1,1): sv Broken Effect (RENDER): ";
  // The row below the last: pixel 0 of row 64, 384 bytes past the image's
  // end (a whole row, guarded before it reaches anything else).
  const std::string kOutside = kRender + "wrote pixel 0 of row 64, past the last row (row 63) of the 96 x 64 output";
  // x < width + 1: one pixel into the padding of every row.
  const std::string kPastRow =
      kRender + "wrote 1 pixel past the end of row 0 of the 96 x 64 output (and past the end of 63 more rows)";
  // eVER 65536 is PF_VERSION 0.2.0 at the develop stage; global setup adds build 1.
  const std::string kDisagrees =
      "versions differ: the PiPL says 0.2.0 develop (0x10000), global setup answered 0.2.0 develop build 1 (0x10001)";
  // Its rows' last pixels read the padding's guard bytes in the padded
  // worlds, the next row's first pixels in worlds without padding.
  const std::string kReadsPastRow =
      "layer \"Pattern\": frame 0 at downsample 1,1 rendered into worlds without row padding (rowbytes = width * 4) "
      "gave other pixels than with 16 bytes of padding a row: step from row to row by rowbytes, and read no pixel "
      "past a row's end";
  const BrokenCase kCases[] = {
      {"writes_outside", "render", kOutside, kOutside},
      {"reads_past_row", "render", kReadsPastRow, kReadsPastRow},
      {"writes_past_row", "render", kPastRow, kPastRow},
      {"keeps_megabyte", "resources", "the heap grew at each of 5 renders of frame ",
       " (1.0 MiB) a render on average: memory the effect allocates at a render and keeps"},
      {"ignores_downsample", "declared",
       "the render of frame 0 (layer 96 x 64, downsample 2,2) is not the full render scaled to 1/2: its channels "
       "differ by ",
       "distances in pixels must be scaled by in_data->downsample_x and downsample_y"},
      // Its blur scales with the downsampling: only the part differs.
      {"claims_pix_independent", "declared",
       "it declares PIX_INDEPENDENT, but the render of a 60 x 28 part of its layer (from pixel (18, 18)) differs "
       "from that part of the whole render in ",
       "): its pixels depend on their neighbours"},
      {"claims_deep", "declared",
       "it declares DEEP_COLOR_AWARE, but the 16-bit render of frame 0 (layer 96 x 64, downsample 1,1) differs from "
       "the 8-bit render by more than 2 levels in ",
       "): it must read and write 16-bit pixels (PF_WorldFlag_DEEP) as such"},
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
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator keeps no statistics the heap count reads;
    // its leak checker finds the kept memory instead, first in the checks
    // before this one, so the report tells it once and refers to it here.
    if (std::string(c.fault) == "keeps_megabyte") {
      EXPECT_EQ(LineOf(result.out, "parameters").reason,
                "memory allocated during the check was never freed (the leak report is on standard error)");
      EXPECT_EQ(line.reason, "the same failure as parameters (above)");
      continue;
    }
#endif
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

// A crash's report holds every parameter's value when it happened, and the
// JSON report holds the last host calls as the trace's objects.
TEST(ValidateCommand, AFailureShowsTheValuesInForce) {
  const std::string report = (std::filesystem::path(svtest::ScratchDir()) / "crash.json").string();
  const auto result = RunProcess(ValidateArgs(svtest::BrokenEffectPlugin("crashes_on_value"),
                                              {"--only", "parameters", "--strictness", "2", "--json", report}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("     values in force:\n       parameter 1 (\"Amount\") = 100\n"), std::string::npos)
      << result.out;
  const nlohmann::json check = nlohmann::json::parse(svtest::ReadAll(report)).at("checks").at(0);
  EXPECT_EQ(check.at("values"), nlohmann::json::array({"parameter 1 (\"Amount\") = 100"}));
  ASSERT_TRUE(check.at("lastCalls").is_array());
  ASSERT_FALSE(check.at("lastCalls").empty());
  const nlohmann::json& last = check.at("lastCalls").back();
  ASSERT_TRUE(last.is_object()) << last.dump();
  EXPECT_EQ(last.at("fn"), "checkin_param");
}

// A render that never returns costs --timeout seconds, with a line on
// standard error every five seconds saying what the check waits for.
TEST(ValidateCommand, AHungRenderEndsAtTheTimeoutWithLinesWhileItWaits) {
  // Standard error joins standard output.
  std::vector<std::string> args = {"sh", "-c", "exec \"$@\" 2>&1", "sh"};
  for (const std::string& arg :
       ValidateArgs(svtest::BrokenEffectPlugin("hangs"), {"--only", "render", "--timeout", "6", "--strictness", "1"}))
    args.push_back(arg);
  const auto result = RunProcess(args);
  EXPECT_EQ(result.exitCode, 1) << result.out;
  const CheckLine line = LineOf(result.out, "render");
  EXPECT_EQ(line.status, "FAIL") << result.out;
  EXPECT_EQ(line.reason, "did not finish within 6 s during the render of frame 0 (layer 96 x 64, downsample 1,1)");
  EXPECT_NE(result.out.find("  render: still running after 5 s, the render of frame 0 (layer 96 x 64, downsample "
                            "1,1)\n"),
            std::string::npos)
      << result.out;
}

// --fail-fast stops at the first failing check and says how many it did not run.
TEST(ValidateCommand, FailFastStopsAtTheFirstFailure) {
  const auto result =
      RunProcess(ValidateArgs(svtest::BrokenEffectPlugin("writes_past_row"), {"--fail-fast", "--strictness", "1"}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_EQ(LineOf(result.out, "scan").status, "PASS") << result.out;
  EXPECT_EQ(LineOf(result.out, "parameters").status, "FAIL") << result.out;
  EXPECT_EQ(LineOf(result.out, "render").status, "") << result.out;
  EXPECT_NE(result.out.find("2 checks, 1 passed, 1 failed, 6 not run (--fail-fast)\n"), std::string::npos)
      << result.out;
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
    if (line.reason == "the same failure as scan (above)") continue;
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
// The same failure in every check is told once: the first check gives the
// reason, each other says it failed the same way.
TEST(ValidateCommand, AForgedReportFailsTheCheck) {
  const auto result = RunProcess(ValidateArgs(svtest::BrokenEffectPlugin("forges_report"), {"--strictness", "1"}));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  for (const std::string& check : kCheckNames) {
    SCOPED_TRACE(check);
    const CheckLine line = LineOf(result.out, check);
    EXPECT_EQ(line.status, "FAIL") << result.out;
    EXPECT_EQ(line.reason, check == "scan"
                               ? "the check's report was not valid: something other than the check wrote to its channel"
                               : "the same failure as scan (above)");
  }
  EXPECT_NE(result.out.find("8 checks, 0 passed, 8 failed\n"), std::string::npos) << result.out;
}
