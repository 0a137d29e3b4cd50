#include "isolated_run.h"

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "process/child_start.h"
#include "process/pipe_io.h"
#endif

namespace svhost {

#ifdef _WIN32

std::string RunIsolated(const IsolatedWork& work, const nlohmann::json& job) { return work.run(job); }

#else

namespace {

// "SIGSEGV" for the signal's number, as the validator names signals.
std::string SignalText(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? "SIG" + std::string(abbrev) : "signal " + std::to_string(sig);
}

} // namespace

// The child's answer is one frame: 'R' and the result, or 'E' and the text
// of the exception that ended the work.
int AnswerIsolated(const IsolatedWork& work, const nlohmann::json& job, int answer_fd) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string frame;
  try {
    frame = 'R' + work.run(job);
  } catch (const std::exception& e) {
    frame = 'E' + std::string(e.what());
  } catch (...) {
    frame = "Ean exception that is not a std::exception";
  }
  WriteAll(answer_fd, frame);
  return 0;
}

std::string RunIsolated(const IsolatedWork& work, const nlohmann::json& job) {
  const StartedChild child = StartChild(work.name, job);
  const std::string frame = ReadAll(child.answer);
  close(child.answer);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
  if (WIFSIGNALED(status)) throw IsolatedRunError("crashed with " + SignalText(WTERMSIG(status)));
  if (frame.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw IsolatedRunError("ended the process loading it with exit code " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " before it answered");
  if (frame[0] == 'E') throw std::runtime_error(frame.substr(1));
  return frame.substr(1);
}

#endif

} // namespace svhost
