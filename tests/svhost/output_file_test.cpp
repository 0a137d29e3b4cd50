// Outputs never cost the user a file: what OutputFile writes through, what it
// replaces, and what RunFiles refuses. Runs in a scratch folder, as any user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "output/output_file.h"
#include "output/run_files.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using svhost::OutputError;
using svhost::OutputFile;
using svhost::RunFiles;

namespace {

using svtest::ReadAll;

// Writes `text` byte for byte through a temporary stream that is flushed and closed at the end of
// the statement. A failed write is not reported here, so each case depends on its later checks to
// notice it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Names in `dir` other than those the case set up: temporary files left over.
std::vector<std::string> Leftovers(const std::string& dir, const std::vector<std::string>& expected) {
  // Lists only the direct entries of `dir`, in the order the directory iterator gives them.
  // Callers therefore compare the result against an empty vector, never against a list in a set
  // order.
  std::vector<std::string> extra;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
  }
  return extra;
}

// symlink_status looks at the entry itself rather than what it points to, so a dangling link still
// counts as a link.
bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// One layout of the output folder, one output, and what must hold after.
struct TargetCase {
  // Passed to SCOPED_TRACE, so a failure names the layout that broke.
  const char* name;
  // Sets up `dir/out` (and `outside/`); returns the names `dir` holds after.
  std::function<std::vector<std::string>(const std::string& dir, const std::string& outside)> setUp;
  // Checks the files after "new text" was written to `dir/out`.
  std::function<void(const std::string& dir, const std::string& outside)> check;
};

} // namespace

// Each case gets its own numbered folder holding `dir` and a sibling `outside`. A link made in
// `dir` can then reach `outside` with a relative path such as "../outside/real".
TEST(OutputFile, WritesEveryKindOfTargetWithoutLosingFiles) {
  const TargetCase cases[] = {
      {"a new name", [](const std::string&, const std::string&) { return std::vector<std::string>{"out"}; },
       [](const std::string& dir, const std::string&) {
         EXPECT_EQ(ReadAll(dir + "/out"), "new text");
         struct stat st;
         ASSERT_EQ(stat((dir + "/out").c_str(), &st), 0);
         // The umask can only be read by setting it, so it is set to 0 and then put back at once.
         // Under a umask of 022 the expected mode is 0666 & ~022 = 0644.
         const mode_t mask = umask(0);
         umask(mask);
         EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask); // as any new file, not mkstemp's 0600
       }},
      {"an existing file keeps its mode",
       [](const std::string& dir, const std::string&) {
         // The old content is longer than "new text". An in-place write that did not truncate
         // would leave a tail, and the content check would fail.
         WriteText(dir + "/out", "old text that is longer");
         // Without this chmod, a new file under umask 022 gets 0644. Setting 0640 lets the check
         // tell a kept mode from a freshly created file's mode.
         chmod((dir + "/out").c_str(), 0640);
         return std::vector<std::string>{"out"};
       },
       [](const std::string& dir, const std::string&) {
         EXPECT_EQ(ReadAll(dir + "/out"), "new text");
         struct stat st;
         ASSERT_EQ(stat((dir + "/out").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 0777, 0640u);
       }},
      {"a link to a file elsewhere: the file is written, the link stays",
       [](const std::string& dir, const std::string& outside) {
         WriteText(outside + "/real", "old");
         fs::create_symlink(outside + "/real", dir + "/out");
         return std::vector<std::string>{"out"};
       },
       [](const std::string& dir, const std::string& outside) {
         EXPECT_TRUE(IsLink(dir + "/out"));
         EXPECT_EQ(ReadAll(outside + "/real"), "new text");
         // Looking in `outside` as well catches a temporary file left beside the link's target,
         // not only one left in `dir`.
         EXPECT_EQ(Leftovers(outside, {"real"}), std::vector<std::string>{});
       }},
      {"a chain of relative links",
       [](const std::string& dir, const std::string& outside) {
         WriteText(outside + "/real", "old");
         // The path is relative to the link's own folder: from dir/middle, "../outside/real"
         // resolves to root/outside/real. `out` then points at `middle`, which makes a chain of
         // two links.
         fs::create_symlink("../outside/real", dir + "/middle");
         fs::create_symlink("middle", dir + "/out");
         return std::vector<std::string>{"out", "middle"};
       },
       [](const std::string& dir, const std::string& outside) {
         EXPECT_TRUE(IsLink(dir + "/out"));
         EXPECT_TRUE(IsLink(dir + "/middle"));
         EXPECT_EQ(ReadAll(outside + "/real"), "new text");
       }},
      {"a dangling link: its target is created",
       [](const std::string& dir, const std::string& outside) {
         // The target does not exist yet. The check expects the write to create it while `out`
         // stays a link.
         fs::create_symlink(outside + "/created", dir + "/out");
         return std::vector<std::string>{"out"};
       },
       [](const std::string& dir, const std::string& outside) {
         EXPECT_TRUE(IsLink(dir + "/out"));
         EXPECT_EQ(ReadAll(outside + "/created"), "new text");
       }},
      {"a planted NAME.tmp link is never written through",
       [](const std::string& dir, const std::string& outside) {
         WriteText(outside + "/victim", "keep me");
         // This link has the name a temporary file for `out` would take, and it points at a file
         // that must keep "keep me". Because `out.tmp` is listed among the expected names, the
         // link itself must also survive.
         fs::create_symlink(outside + "/victim", dir + "/out.tmp");
         WriteText(dir + "/out", "old");
         return std::vector<std::string>{"out", "out.tmp"};
       },
       [](const std::string& dir, const std::string& outside) {
         EXPECT_EQ(ReadAll(outside + "/victim"), "keep me");
         EXPECT_EQ(ReadAll(dir + "/out"), "new text");
         EXPECT_TRUE(IsLink(dir + "/out.tmp"));
       }},
      {"a FIFO is written, not replaced",
       [](const std::string& dir, const std::string&) {
         // "fifo-read" is listed as expected because the reader thread creates it beside the FIFO.
         EXPECT_EQ(mkfifo((dir + "/out").c_str(), 0600), 0);
         return std::vector<std::string>{"out", "fifo-read"};
       },
       [](const std::string& dir, const std::string&) {
         EXPECT_TRUE(fs::is_fifo(dir + "/out"));
         EXPECT_EQ(ReadAll(dir + "/fifo-read"), "new text");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // `&c - cases` is the case's position in the array (0 to 6). This gives each case separate
    // folders, so one case's leftovers cannot affect the next.
    const std::string root = svtest::ScratchDir() + "/" + std::to_string(&c - cases);
    const std::string dir = root + "/dir", outside = root + "/outside";
    fs::create_directories(dir);
    fs::create_directories(outside);
    const std::vector<std::string> names = c.setUp(dir, outside);
    // A FIFO needs a reader: it copies what arrives into a file beside it.
    std::thread reader;
    // The reader starts before OutputFile opens the FIFO, because a blocking open for writing on a
    // FIFO waits until a reader has it open. The reader copies everything up to the writer's close
    // into fifo-read.
    if (fs::is_fifo(dir + "/out"))
      reader = std::thread([dir] { WriteText(dir + "/fifo-read", ReadAll(dir + "/out")); });
    // Stream() and Write() feed the same output, so "new " followed by "text" must give "new
    // text". An exception becomes a recorded failure, so the reader is still joined and the checks
    // still run.
    try {
      OutputFile out(dir + "/out");
      out.Stream() << "new ";
      out.Write("text");
      out.Commit();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    // Joining first guarantees fifo-read is complete before the check reads it.
    if (reader.joinable()) reader.join();
    c.check(dir, outside);
    // `names` holds every entry setUp made or expects, so any other name is a leftover temporary
    // file.
    EXPECT_EQ(Leftovers(dir, names), std::vector<std::string>{});
  }
}

// /dev/null is a character device. The S_ISCHR check confirms it is still a device afterwards and
// was not replaced by a regular file.
TEST(OutputFile, DevicesAreWrittenDirectly) {
  OutputFile out("/dev/null");
  out.Write("nothing to keep");
  out.Commit();
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(OutputFile, DescriptorNamesWriteThroughTheOpenDescriptor) {
  const std::string dir = svtest::ScratchDir();
  WriteText(dir + "/log", "earlier line\n");
  // The log is opened with O_APPEND in this process. Writing to /proc/self/fd/N must add to that
  // open file, as the final content check requires "earlier line\nnew line\n".
  const int appending = open((dir + "/log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"/proc/self/fd/N of a log opened to append", "/proc/self/fd/" + std::to_string(appending)},
      {"/dev/fd/N of a pipe", "/dev/fd/" + std::to_string(pipe_fds[1])},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputFile out(c.path);
    out.Write("new line\n");
    out.Commit();
  }
  // Closing the pipe's write end first lets the read return what is buffered. "new line\n" is 9
  // bytes, and `got` keeps one spare zero byte so it stays terminated for EXPECT_STREQ.
  close(appending);
  close(pipe_fds[1]);
  char got[64] = {};
  EXPECT_EQ(read(pipe_fds[0], got, sizeof got - 1), 9);
  close(pipe_fds[0]);
  EXPECT_STREQ(got, "new line\n");
  EXPECT_EQ(ReadAll(dir + "/log"), "earlier line\nnew line\n") << "appended, not replaced or overwritten";
  EXPECT_FALSE(fs::is_symlink(dir + "/log"));
  // Descriptor 999 is expected not to be open in the test process, so the constructor itself must
  // throw.
  EXPECT_THROW(OutputFile("/dev/fd/999"), OutputError) << "a descriptor not open";
}

// A name of any legal length gets a temporary name its folder takes: up to
// 255 bytes, the longest a folder entry may be, both for a new file and
// for one replaced.
TEST(OutputFile, NamesUpToTheLongestAFolderTakesAreWritten) {
  const std::string dir = svtest::ScratchDir();
  // With the 4-byte ".out" suffix, names run from 241 to 255 bytes, and 255 is the longest entry a
  // folder takes.
  for (const size_t length : {241, 242, 250, 255}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".out";
    // The empty string covers writing a new file, since `*old` is then false. "old text" covers
    // replacing an existing one.
    for (const char* old : {"", "old text"}) {
      SCOPED_TRACE(old);
      if (*old) WriteText(dir + "/" + name, old);
      try {
        svhost::WriteOutputFile(dir + "/" + name, "new text");
      } catch (const OutputError& e) {
        ADD_FAILURE() << e.what();
      }
      EXPECT_EQ(ReadAll(dir + "/" + name), "new text");
      EXPECT_EQ(Leftovers(dir, {name}), std::vector<std::string>{});
      // Removing the file makes the next round start with no file of that name.
      fs::remove(dir + "/" + name);
    }
  }
}

TEST(OutputFile, FailuresNameThePathAndTheReason) {
  const std::string dir = svtest::ScratchDir();
  fs::create_directories(dir + "/folder");
  WriteText(dir + "/kept", "old");
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  // Each message must match exactly: the path, then the step that failed, then the system's reason
  // text. The empty name instead gets a message of its own.
  const Case cases[] = {
      {"a full device", "/dev/full", "/dev/full: cannot write: No space left on device"},
      {"a folder", dir + "/folder", dir + "/folder: cannot write: Is a directory"},
      {"a missing folder", dir + "/missing/out",
       dir + "/missing/out: cannot create a temporary file in its folder: No such file or directory"},
      {"an empty name", "", "an output file name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      OutputFile out(c.path);
      // 1 << 17 is 131072 bytes. This is enough for a write error to surface during Write or
      // Commit even if data is held in a buffer.
      out.Write(std::string(1 << 17, 'x')); // more than any buffer holds
      out.Commit();
      ADD_FAILURE() << "no error";
    } catch (const OutputError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
}

TEST(OutputFile, StreamFailureSurfacesAtCommit) {
  OutputFile out("/dev/full");
  // Writing 100000 lines to /dev/full is expected to leave the stream in a failed state. The next
  // line checks that, and then Commit must still report the error as an OutputError.
  for (int i = 0; i < 100000; ++i) out.Stream() << "line " << i << '\n';
  EXPECT_FALSE(out.Stream());
  try {
    out.Commit();
    ADD_FAILURE() << "no error";
  } catch (const OutputError& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/full: cannot write: No space left on device");
  }
}

// An OutputFile destroyed without Commit must leave the old content in place and no temporary
// entry in the folder.
TEST(OutputFile, WithoutCommitTheTargetKeepsItsContent) {
  const std::string dir = svtest::ScratchDir();
  WriteText(dir + "/out", "old");
  {
    OutputFile out(dir + "/out");
    out.Write("half a fi");
  }
  EXPECT_EQ(ReadAll(dir + "/out"), "old");
  EXPECT_EQ(Leftovers(dir, {"out"}), std::vector<std::string>{});
}

TEST(OutputFile, ReadOnlyFolderLeavesTheFileAsItWas) {
  // Root ignores folder permission bits, so the expected refusal would not happen and the test is
  // skipped.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string dir = svtest::ScratchDir();
  WriteText(dir + "/out", "old");
  // With mode 0500 the owner can list and enter the folder, but cannot create, remove or rename
  // entries in it.
  chmod(dir.c_str(), 0500);
  EXPECT_THROW(svhost::WriteOutputFile(dir + "/out", "new"), OutputError);
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(ReadAll(dir + "/out"), "old");
}

// Outputs are compared by the file they reach: a different spelling, a symlink or a hard link to
// an input is refused. /dev/null may be claimed twice, but "-" (standard output) may not.
TEST(RunFiles, RefusesOutputsOnInputsAndOnEachOther) {
  const std::string dir = svtest::ScratchDir();
  WriteText(dir + "/song.wav", "audio");
  WriteText(dir + "/effect.so", "library");
  fs::create_symlink(dir + "/song.wav", dir + "/song-link.wav");
  fs::create_hard_link(dir + "/song.wav", dir + "/song-hard.wav");
  fs::create_directories(dir + "/sub");
  struct Case {
    const char* name;
    std::vector<std::string> outputs; // claimed in order; the last decides
    bool refused;
  };
  const Case cases[] = {
      {"the audio itself", {dir + "/song.wav"}, true},
      {"the audio by another spelling", {dir + "/sub/../song.wav"}, true},
      {"the audio through a link", {dir + "/song-link.wav"}, true},
      {"the audio through a hard link", {dir + "/song-hard.wav"}, true},
      {"the plug-in", {dir + "/effect.so"}, true},
      {"two outputs on one new name", {dir + "/keys.json", dir + "/./keys.json"}, true},
      {"standard output twice", {"-", "-"}, true},
      {"two different new names", {dir + "/keys.json", dir + "/plot.png"}, false},
      {"a device twice", {"/dev/null", "/dev/null"}, false},
      {"standard output and a file", {"-", dir + "/plot.png"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles files;
    files.AddInput(dir + "/song.wav", "the audio");
    files.AddInput(dir + "/effect.so", "the plug-in");
    // Every output except the last is claimed as setup. Only the last claim is checked for
    // throwing or not.
    for (size_t i = 0; i + 1 < c.outputs.size(); ++i) files.ClaimOutput(c.outputs[i], "an output");
    if (c.refused)
      EXPECT_THROW(files.ClaimOutput(c.outputs.back(), "the plot"), OutputError);
    else
      EXPECT_NO_THROW(files.ClaimOutput(c.outputs.back(), "the plot"));
  }
  // CheckOutput is tested for its exact message: the path, the new role, the input's role, and a
  // hint.
  RunFiles files;
  files.AddInput(dir + "/song.wav", "the audio");
  try {
    files.CheckOutput(dir + "/song.wav", "the plot");
    ADD_FAILURE() << "no error";
  } catch (const OutputError& e) {
    EXPECT_EQ(std::string(e.what()), dir + "/song.wav: the plot would overwrite the audio; choose another file");
  }
}

// Where the file system allows, the file being written has no name in its
// folder until it is committed, so that no kill can leave it behind; once
// committed it replaces the old file with the old file's mode.
TEST(OutputFile, TheFileBeingWrittenHasNoName) {
  const std::string dir = svtest::ScratchDir();
  WriteText(dir + "/clip", "old");
  chmod((dir + "/clip").c_str(), 0640);
  {
    OutputFile out(dir + "/clip");
    out.Write("new");
    // Seek returns the new offset, 0. Writing "N" there overwrites the first byte, so the
    // committed content is "New".
    EXPECT_EQ(out.Seek(0, SEEK_SET), 0);
    out.Write("N");
    // This is checked before Commit: the folder must hold only "clip", so the data being written
    // has no name yet.
    EXPECT_EQ(Leftovers(dir, {"clip"}), std::vector<std::string>{}) << "a named temporary file";
    out.Commit();
  }
  EXPECT_EQ(ReadAll(dir + "/clip"), "New");
  struct stat st;
  ASSERT_EQ(stat((dir + "/clip").c_str(), &st), 0);
  // The 07777 mask includes the setuid, setgid and sticky bits, so the replacement may add none of
  // them to 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Leftovers(dir, {"clip"}), std::vector<std::string>{});
  {
    // A second writer dropped without Commit must leave "New" untouched and no entry behind.
    OutputFile dropped(dir + "/clip");
    dropped.Write("never");
  }
  EXPECT_EQ(ReadAll(dir + "/clip"), "New");
  EXPECT_EQ(Leftovers(dir, {"clip"}), std::vector<std::string>{});
}
