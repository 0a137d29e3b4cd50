#include "keys_batch.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "process/child_start.h"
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

// In a worker: a worker must not outlive the command that started it
// (killed, it can no longer collect the outcome), so the end of the parent
// sends the worker SIGTERM, which removes the worker's temporary file as it
// ends it. The parent may already be gone by the time this is set up.
void EndWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
}

// Starts the worker of file `index`; on failure records it as failed.
bool Start(const std::string& work, const nlohmann::json& job, size_t index, std::vector<Child>& running,
           BatchOutcome& outcome) {
  try {
    const StartedChild child = StartChild(work, {{"parent", getpid()}, {"job", job}});
    running.push_back({child.pid, child.answer, index});
    return true;
  } catch (const std::exception& e) {
    outcome.text = e.what();
    return false;
  }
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

int RunBatchWorker(const nlohmann::json& job, int outcome_fd,
                   const std::function<std::string(const nlohmann::json& job)>& work) {
  EndWithParent(job.at("parent").get<pid_t>());
  std::string text;
  int code = 1;
  try {
    text = work(job.at("job"));
    code = 0;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "failed for an unknown reason";
  }
  if (text.size() > kMaxOutcomeBytes) text.resize(kMaxOutcomeBytes);
  WriteAll(outcome_fd, text);
  return code;
}

std::vector<BatchOutcome> RunBatch(const std::vector<std::string>& names, int jobs, const std::string& work,
                                   const std::function<nlohmann::json(size_t)>& job_of,
                                   const std::function<void(const BatchOutcome&, size_t finished)>& done) {
  std::vector<BatchOutcome> outcomes(names.size());
  for (size_t i = 0; i < names.size(); ++i) outcomes[i].name = names[i];
  const size_t limit = size_t(std::max(1, jobs));
  std::vector<Child> running;
  size_t next = 0, finished = 0;
  while (next < names.size() || !running.empty()) {
    while (next < names.size() && running.size() < limit) {
      const size_t index = next++;
      if (!Start(work, job_of(index), index, running, outcomes[index])) done(outcomes[index], ++finished);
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
