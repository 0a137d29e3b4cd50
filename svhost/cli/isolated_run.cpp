#include "isolated_run.h"

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "process/pipe_io.h"
#endif

namespace svhost {

#ifdef _WIN32

std::string RunIsolated(const std::function<std::string()>& work) { return work(); }

#else

namespace {

// The child's answer is one frame: 'R' and the result, or 'E' and the text
// of the exception that ended the work.
[[noreturn]] void RunChild(const std::function<std::string()>& work, int out_fd) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string frame;
  try {
    frame = 'R' + work();
  } catch (const std::exception& e) {
    frame = 'E' + std::string(e.what());
  } catch (...) {
    frame = "Ean exception that is not a std::exception";
  }
  WriteAll(out_fd, frame);
  close(out_fd);
  std::fflush(nullptr);
  // The parent's exit handlers and the plug-in's destructors are not the
  // child's to run.
  _exit(0);
}

// "SIGSEGV" for the signal's number, as the validator names signals.
std::string SignalText(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? "SIG" + std::string(abbrev) : "signal " + std::to_string(sig);
}

} // namespace

std::string RunIsolated(const std::function<std::string()>& work) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe: " + std::string(std::strerror(errno)));
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    throw std::runtime_error("cannot start a process: " + std::string(std::strerror(errno)));
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(work, fds[1]);
  }
  close(fds[1]);
  const std::string frame = ReadAll(fds[0]);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (WIFSIGNALED(status)) throw IsolatedRunError("crashed with " + SignalText(WTERMSIG(status)));
  if (frame.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw IsolatedRunError("ended the process loading it with exit code " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " before it answered");
  if (frame[0] == 'E') throw std::runtime_error(frame.substr(1));
  return frame.substr(1);
}

#endif

} // namespace svhost
