// Running a program as a whole process and what it cost, for the benchmarks
// that time svhost (or ffmpeg) from outside.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <string>
#include <vector>

extern char** environ;

namespace svbench {

struct ChildUsage {
  int status = -1; // as wait4 reports it; -1 when the program could not be started
  double cpuSeconds = 0, wallSeconds = 0, peakMb = 0;
};

// A clock's reading in seconds.
inline double Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// User and system CPU time of a usage record, in seconds.
inline double CpuSeconds(const rusage& ru) {
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Runs `args` (args[0] a path, not searched) with standard error silenced,
// and standard output too when `quiet_output`, and returns what it cost.
// The peak is at least this process's own peak so far (the kernel carries
// the starting process's peak across the exec): a bench that measures a
// child's memory keeps its own small before starting it.
inline ChildUsage RunChild(const std::vector<std::string>& args, bool quiet_output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet_output) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildUsage usage;
  const double start = Now(CLOCK_MONOTONIC);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    rusage ru{};
    wait4(pid, &usage.status, 0, &ru);
    usage.cpuSeconds = CpuSeconds(ru);
    usage.peakMb = double(ru.ru_maxrss) / 1024.0;
  }
  usage.wallSeconds = Now(CLOCK_MONOTONIC) - start;
  posix_spawn_file_actions_destroy(&actions);
  return usage;
}

} // namespace svbench
