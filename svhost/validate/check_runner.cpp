#include "check_runner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace svhost {

namespace {

using Clock = std::chrono::steady_clock;

// The pipe carries frames, each a kind letter, text and a zero byte: 'S'
// for each step the check notes, then 'P' (passed, with the note) or 'F'
// (failed, with the reason).
int g_childPipe = -1;

void WriteFrame(char kind, const std::string& text) {
  std::string frame = kind + text;
  frame.push_back('\0');
  size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = write(g_childPipe, frame.data() + done, frame.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

void WriteStep(const std::string& what) { WriteFrame('S', what); }

// Whether memory allocated during the check is no longer reachable once the
// check has set everything down and unloaded the plug-in. Only the sanitizer
// build can tell (its leak checker prints the blocks on standard error).
bool MemoryLeftUnfreed() {
#ifdef __SANITIZE_ADDRESS__
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

// The child's side: run the check, report it on the pipe, leave without
// running the parent's exit handlers.
[[noreturn]] void RunChild(const CheckDef& check, const CheckInput& input, int out_fd) {
  // What the plug-in prints must not mix with the report on standard output.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  g_childPipe = out_fd;
  SetStepListener(WriteStep);
  char kind = 'P';
  std::string text;
  try {
    text = check.run(input);
  } catch (const std::exception& e) {
    kind = 'F';
    text = e.what();
  } catch (...) {
    kind = 'F';
    text = "an exception that is not a std::exception left the check";
  }
  if (kind == 'P' && MemoryLeftUnfreed()) {
    kind = 'F';
    text = "memory allocated during the check was never freed (the leak report is on standard error)";
  }
  WriteFrame(kind, text);
  close(out_fd);
  _exit(0);
}

// What the child said: its last step and its outcome, when it got that far.
struct ChildReport {
  std::string lastStep;
  char outcome = 0; // 'P', 'F' or 0 for none
  std::string text;
};

ChildReport ParseFrames(const std::string& bytes) {
  ChildReport report;
  size_t start = 0;
  for (size_t end = bytes.find('\0'); end != std::string::npos; start = end + 1, end = bytes.find('\0', start)) {
    if (end == start) continue;
    const char kind = bytes[start];
    std::string text = bytes.substr(start + 1, end - start - 1);
    if (kind == 'S') {
      report.lastStep = std::move(text);
    } else {
      report.outcome = kind;
      report.text = std::move(text);
    }
  }
  return report;
}

// Reads the pipe until the child closes it or the deadline passes; false on
// time-out.
bool ReadUntilClosed(int fd, Clock::time_point deadline, std::string* text) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    text->append(buffer, size_t(n));
  }
}

std::vector<std::string> LastLines(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::deque<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
    if (lines.size() > count) lines.pop_front();
  }
  return {lines.begin(), lines.end()};
}

std::string TemporaryTracePath(const std::string& check_name) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("svhost-validate-" + check_name + "-XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary trace file: " + std::string(std::strerror(errno)));
  close(fd);
  return pattern;
}

} // namespace

std::string SignalName(int sig) {
  static const struct {
    int sig;
    const char* name;
  } kNames[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
                {SIGABRT, "SIGABRT"}, {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"}, {SIGTRAP, "SIGTRAP"}};
  for (const auto& n : kNames)
    if (n.sig == sig) return n.name;
  return "signal " + std::to_string(sig);
}

CheckResult RunCheckIsolated(const CheckDef& check, const CheckInput& input, const RunLimits& limits) {
  CheckResult result;
  result.name = check.name;
  result.seed = input.seed;
  CheckInput child_input = input;
  child_input.tracePath = TemporaryTracePath(check.name);
  // The trace goes with the check, however it ends.
  struct RemoveTrace {
    std::string path;
    ~RemoveTrace() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } remove_trace{child_input.tracePath};
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe: " + std::string(std::strerror(errno)));
  const auto start = Clock::now();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    throw std::runtime_error("cannot start a process: " + std::string(std::strerror(errno)));
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(check, child_input, fds[1]);
  }
  close(fds[1]);
  std::string text;
  const bool finished = ReadUntilClosed(
      fds[0],
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.secondsPerCheck)),
      &text);
  close(fds[0]);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const ChildReport report = ParseFrames(text);
  const std::string during = report.lastStep.empty() ? "" : " during " + report.lastStep;
  if (!finished) {
    result.reason = "did not finish within " + std::to_string(int(limits.secondsPerCheck)) + " s" + during;
  } else if (WIFSIGNALED(status)) {
    result.reason = "crashed with " + SignalName(WTERMSIG(status)) + during;
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !report.outcome) {
    result.reason = "the check's process ended with exit code " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " before it finished" + during;
  } else {
    result.passed = report.outcome == 'P';
    result.reason = report.text;
  }
  // Without an outcome from the child, the trace tells where it stopped.
  if (!report.outcome) result.lastCalls = LastLines(child_input.tracePath, limits.lastCallLines);
  return result;
}

} // namespace svhost
