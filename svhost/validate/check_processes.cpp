#include "check_processes.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace svhost {

namespace {

// Rounds of ending processes: each round can only reach the processes that
// were orphaned by the round before, so a chain of N nested sessions needs N
// rounds. Enough for any chain a plug-in builds in a check's time.
constexpr int kMaxRounds = 2000;
constexpr useconds_t kRoundPause = 1000; // µs for the ended ones to exit

struct ProcessEntry {
  pid_t pid = 0, parent = 0, group = 0;
  char state = 0;
};

// The fields of /proc/PID/stat that matter here: the name in parentheses may
// hold anything, so the fields are read after its last ')'.
bool ReadProcessEntry(pid_t pid, ProcessEntry* entry) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  const char* fields = line.c_str() + close + 2;
  char* end = nullptr;
  entry->pid = pid;
  entry->state = fields[0];
  entry->parent = pid_t(std::strtol(fields + 1, &end, 10));
  entry->group = pid_t(std::strtol(end, &end, 10));
  return true;
}

// The check's processes other than its first: those still running (in its
// group, or adopted by the validator) and the adopted ones that have ended
// and wait to be reaped. The first process (the group's leader) is left to
// the runner, which reaps it last: until then its process ID, and so the
// group's, cannot be given to another process.
struct CheckProcesses {
  std::vector<pid_t> running, ended;
};

CheckProcesses ScanCheckProcesses(pid_t group) {
  CheckProcesses found;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == group) continue;
    ProcessEntry p;
    if (!ReadProcessEntry(pid_t(pid), &p) || (p.group != group && p.parent != self)) continue;
    if (p.state != 'Z' && p.state != 'X')
      found.running.push_back(p.pid);
    else if (p.parent == self)
      found.ended.push_back(p.pid);
  }
  closedir(proc);
  return found;
}

} // namespace

void AdoptOrphanedDescendants() { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

size_t EndLeftoverProcesses(pid_t group) {
  std::set<pid_t> ended;
  for (int round = 0; round < kMaxRounds; ++round) {
    const CheckProcesses found = ScanCheckProcesses(group);
    for (const pid_t pid : found.ended) waitpid(pid, nullptr, WNOHANG);
    if (found.running.empty() && found.ended.empty()) break;
    kill(-group, SIGKILL);
    for (const pid_t pid : found.running) {
      kill(pid, SIGKILL);
      ended.insert(pid);
    }
    usleep(kRoundPause);
  }
  return ended.size();
}

} // namespace svhost
