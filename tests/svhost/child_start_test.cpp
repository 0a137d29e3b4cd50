// The children that run plug-in code (svhost info's child, validate's checks,
// the keys workers) are fresh processes of the svhost program, started with
// the hidden child argument, not copies of the parent made by fork: the test
// effect notes, as it is loaded, the program its process runs and that
// process's command line.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/prctl.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "audio/synth.h"
#include "audio/wav_writer.h"
#include "process/self_command.h"
#include "run_process.h"
#include "scenario_files.h"
#include "test_paths.h"
#include "validate/check_runner.h"

namespace {

namespace fs = std::filesystem;

// What the test effect noted: the program and the command line.
struct ProcessNote {
  std::string program, commandLine;
};

ProcessNote ReadNote(const std::string& path) {
  std::istringstream lines(svtest::ReadAll(path));
  ProcessNote note;
  std::getline(lines, note.program);
  std::getline(lines, note.commandLine);
  return note;
}

std::string BuiltSvhost() { return fs::canonical(svtest::SvhostExe()).string(); }

// Through the built svhost: each command's child is svhost started anew as
// a child, whatever command the user gave.
TEST(ChildStart, EachCommandLoadsThePlugInInAFreshSvhostProcess) {
  const std::string dir = svtest::ScratchDir();
  const std::string probe = svtest::RenderProbePlugin();
  const std::string song = dir + "/song.wav";
  svhost::synth::WriteWav(song, *svhost::synth::Tone(440, 0.5), {44100, 1}, 4410, svhost::synth::SampleType::kPcm16);
  const struct {
    const char* name;
    std::vector<std::string> args;
  } kCases[] = {
      {"info", {"info", probe}},
      {"validate", {"validate", probe, "--only", "scan", "--strictness", "1"}},
      {"keys --out-dir", {"keys", song, "--plugin", probe, "--out-dir", dir + "/keys"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string note = dir + "/" + c.args.front() + ".txt";
    std::vector<std::string> argv = {"env", "RENDER_PROBE_NOTE=" + note, svtest::SvhostExe()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    svtest::RunProcess(argv);
    ASSERT_TRUE(fs::exists(note)) << "the test effect was not loaded";
    const ProcessNote noted = ReadNote(note);
    EXPECT_EQ(noted.program, BuiltSvhost());
    EXPECT_EQ(noted.commandLine, "/proc/self/exe --svhost-child");
  }
}

// A program that links svhost's code without being svhost (this test
// program) starts the program SelfCommand names for its children; a
// program that cannot be started makes the check's start fail with the
// reason.
class ChildStartFromTests : public ::testing::Test {
 protected:
  void SetUp() override {
    note_ = svtest::ScratchDir() + "/note.txt";
    setenv("RENDER_PROBE_NOTE", note_.c_str(), 1);
  }
  // The runner made this program its children's orphans' reaper: the other
  // tests of this program do not expect that.
  void TearDown() override {
    unsetenv("RENDER_PROBE_NOTE");
    svhost::SetSelfCommand({});
    prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  }

  static svhost::CheckResult RunScan() {
    const auto& checks = svhost::ValidationChecks();
    const auto scan = std::find_if(checks.begin(), checks.end(),
                                   [](const svhost::CheckDef& c) { return std::string(c.name) == "scan"; });
    const svhost::CheckInput input{svtest::RenderProbePlugin(), 1, 1, ""};
    return svhost::RunCheckIsolated(*scan, input, svhost::RunLimits{});
  }

  std::string note_;
};

TEST_F(ChildStartFromTests, TheChildIsTheProgramSelfCommandNames) {
  svhost::SetSelfCommand({svtest::SvhostExe()});
  const svhost::CheckResult result = RunScan();
  EXPECT_TRUE(result.passed) << result.reason;
  const ProcessNote noted = ReadNote(note_);
  EXPECT_EQ(noted.program, BuiltSvhost());
  EXPECT_EQ(noted.commandLine, svtest::SvhostExe() + " --svhost-child");
}

TEST_F(ChildStartFromTests, AProgramThatCannotStartIsReported) {
  const std::string missing = (fs::path(note_).parent_path() / "no-such-svhost").string();
  svhost::SetSelfCommand({missing});
  try {
    RunScan();
    ADD_FAILURE() << "the check started";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot start a process: cannot run " + missing + " (No such file or directory)");
  }
  EXPECT_FALSE(fs::exists(note_));
}

} // namespace
