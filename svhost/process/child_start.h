// Children that do one piece of svhost's work (load a plug-in and run it) in
// a fresh process of this program, started with SelfCommand() and nothing
// of the parent's memory: the child learns its whole job from the job
// itself. The parent starts `SelfCommand() kChildArgument` and writes the
// job on the child's standard input (a pipe, so that what the job holds, a
// validation check's secret say, is in no argument or environment variable
// that code in the child could read back); the child reads it to its end,
// puts /dev/null on standard input, runs the work the job names and answers
// on a pipe of its own, whose descriptor the job names too.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svhost {

// The hidden first argument that makes this program a child. It is no
// command's option and --help does not list it.
inline constexpr char kChildArgument[] = "--svhost-child";

struct ChildStart {
  // The child leads a process group of its own from before its first
  // instruction (its process ID is the group's).
  bool ownProcessGroup = false;
};

struct StartedChild {
  pid_t pid = -1;
  int answer = -1; // the read end of the child's answer pipe (close-on-exec)
};

// Starts a child for the work named `work` with `job`, and hands the job
// over. Throws std::runtime_error ("cannot start a process: ...") when a
// pipe, the fork or the exec of SelfCommand() fails; the child is then gone.
// The parent's standard output and error are flushed first, so that what
// the child writes to them comes after.
StartedChild StartChild(const std::string& work, const nlohmann::json& job, const ChildStart& how = {});

// A piece of work a child can do: `job` as the parent gave it, `answer_fd`
// the write end of the answer pipe. Returns the child's exit code.
struct ChildWork {
  const char* name;
  int (*run)(const nlohmann::json& job, int answer_fd);
};

// Whether this program was started as a child (its first argument is
// kChildArgument).
bool IsChildStart(int argc, const char* const* argv);

// A child's whole life: reads the job, runs its work from `works`, closes
// the answer pipe and ends the process with the work's exit code (2 for a
// job it cannot read or a work it does not know, with a line on standard
// error). It ends with _exit after flushing its output: the process's exit
// handlers, and the destructors of a library the work left loaded, do not
// run after the answer was given, as in a process the work ended itself.
[[noreturn]] void RunChild(const std::vector<ChildWork>& works);

} // namespace svhost
