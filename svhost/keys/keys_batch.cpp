#include "keys_batch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

#include "output/temporary_files.h"
#include "process/pipe_io.h"

namespace svhost {

namespace {

// A child's one-line outcome travels through a pipe that it fills before it
// exits; kept under the pipe's buffer size so that the child never waits for
// the parent to read.
constexpr size_t kMaxOutcomeBytes = 4000;

struct Child {
  pid_t pid;
  int outcome; // read end of the child's pipe
  size_t index;
};

// In the child: does the work, hands the outcome over and ends the process
// without running the parent's exit handlers.
[[noreturn]] void RunChild(const std::function<std::string(size_t)>& work, size_t index, int outcome) {
  std::string text;
  int code = 1;
  try {
    text = work(index);
    code = 0;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "failed for an unknown reason";
  }
  if (text.size() > kMaxOutcomeBytes) text.resize(kMaxOutcomeBytes);
  WriteAll(outcome, text);
  close(outcome);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

// In a child: a worker must not outlive the command that started it (killed,
// it can no longer collect the outcome), so the end of the parent sends the
// child SIGTERM, which removes the child's temporary file as it ends it. The
// parent may already be gone by the time this is set up. The parent's list
// of temporary files is the parent's own.
void EndWithParent(pid_t parent) {
  ForgetInheritedTemporaries();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
}

// Starts the child of file `index`; on failure records it as failed.
bool Start(const std::function<std::string(size_t)>& work, size_t index, std::vector<Child>& running,
           BatchOutcome& outcome) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    outcome.text = std::string("cannot start a process for it (") + std::strerror(errno) + ")";
    return false;
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    EndWithParent(parent);
    RunChild(work, index, fds[1]);
  }
  close(fds[1]);
  if (pid < 0) {
    outcome.text = std::string("cannot start a process for it (") + std::strerror(errno) + ")";
    close(fds[0]);
    return false;
  }
  running.push_back({pid, fds[0], index});
  return true;
}

// Fills `outcome` from a child that ended with `status`.
void Finish(const Child& child, int status, BatchOutcome& outcome) {
  outcome.text = ReadAll(child.outcome);
  close(child.outcome);
  if (WIFEXITED(status)) {
    outcome.ok = WEXITSTATUS(status) == 0;
    if (!outcome.ok && outcome.text.empty())
      outcome.text = "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else {
    const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.ok = false;
    outcome.text = "its process ended abnormally (signal " + std::to_string(sig) + ", " + strsignal(sig) + ")";
  }
}

} // namespace

std::vector<BatchOutcome> RunBatch(const std::vector<std::string>& names, int jobs,
                                   const std::function<std::string(size_t)>& work,
                                   const std::function<void(const BatchOutcome&, size_t finished)>& done) {
  std::vector<BatchOutcome> outcomes(names.size());
  for (size_t i = 0; i < names.size(); ++i) outcomes[i].name = names[i];
  const size_t limit = size_t(std::max(1, jobs));
  std::vector<Child> running;
  size_t next = 0, finished = 0;
  while (next < names.size() || !running.empty()) {
    while (next < names.size() && running.size() < limit) {
      const size_t index = next++;
      if (!Start(work, index, running, outcomes[index])) done(outcomes[index], ++finished);
    }
    if (running.empty()) continue;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      // No child left to wait for although some are listed: report them.
      for (const Child& child : running) {
        close(child.outcome);
        outcomes[child.index].text = "its process was lost";
        done(outcomes[child.index], ++finished);
      }
      running.clear();
      continue;
    }
    const auto child = std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == pid; });
    if (child == running.end()) continue;
    Finish(*child, status, outcomes[child->index]);
    done(outcomes[child->index], ++finished);
    running.erase(child);
  }
  return outcomes;
}

std::string BatchOutputPath(const std::string& dir, const std::string& audio, const std::string& extension,
                            bool keep_extension) {
  namespace fs = std::filesystem;
  const fs::path name = keep_extension ? fs::path(audio).filename() : fs::path(audio).stem();
  return (fs::path(dir) / (name.string() + "." + extension)).string();
}

std::string BatchNameClash(const std::vector<std::string>& audio, const std::string& extension, bool keep_extension) {
  std::map<std::string, std::string> first;
  for (const auto& file : audio) {
    const std::string out = BatchOutputPath("", file, extension, keep_extension);
    const auto [at, fresh] = first.emplace(out, file);
    if (!fresh) return "'" + at->second + "' and '" + file + "' would both write " + out;
  }
  return "";
}

} // namespace svhost
