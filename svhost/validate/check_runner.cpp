#include "check_runner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "check_processes.h"
#include "output/temporary_files.h"
#include "process/child_start.h"
#include "process/pipe_io.h"

namespace svhost {

namespace {

using Clock = std::chrono::steady_clock;

// The child's report travels on a pipe as frames: the check's secret, a kind
// letter, the text's length as eight hex digits and the text. 'S' for each
// step the check notes, 'V' for the parameter values in force (one a line),
// then 'P' (passed, with the note) or 'F' (failed, with the reason). The secret is made fresh for each check by the
// validator, so bytes a plug-in writes to the descriptors it inherited
// cannot pass for a report: any frame without it makes the report invalid.
constexpr size_t kSecretBytes = 16;
constexpr size_t kLengthDigits = 8;
// A report larger than this is not one the check wrote.
constexpr size_t kMaxReportBytes = size_t(1) << 24;

int g_childPipe = -1;
std::string g_secret;

std::string Hex(uint64_t value, size_t digits) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex(digits, '0');
  for (size_t i = digits; i-- > 0; value >>= 4) hex[i] = kHex[value & 15];
  return hex;
}

std::string NewSecret() {
  unsigned char bytes[kSecretBytes];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot make the check's secret: " + std::string(std::strerror(errno)));
    got += size_t(n);
  }
  std::string hex;
  for (const unsigned char b : bytes) hex += Hex(b, 2);
  return hex;
}

void WriteFrame(char kind, const std::string& text) {
  const std::string body = text.substr(0, kMaxReportBytes);
  WriteAll(g_childPipe, g_secret + kind + Hex(body.size(), kLengthDigits) + body);
}

void WriteStep(const std::string& what) { WriteFrame('S', what); }

void WriteValues(const std::vector<std::string>& values) {
  std::string lines;
  for (const std::string& v : values) lines += v + "\n";
  WriteFrame('V', lines);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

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

// The child's side: run the check, report it on the pipe.
void RunChild(const CheckDef& check, const CheckInput& input, int out_fd, const std::string& secret) {
  // What the plug-in prints must not mix with the report on standard output.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  g_childPipe = out_fd;
  g_secret = secret;
  SetStepListener(WriteStep);
  SetValuesListener(WriteValues);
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
}

// The job of a check's child: the check by name, its input and the secret
// its report carries.
nlohmann::json CheckJob(const CheckDef& check, const CheckInput& input, const std::string& secret) {
  return {{"check", check.name},      {"plugin", input.pluginPath},
          {"seed", input.seed},       {"strictness", input.strictness},
          {"trace", input.tracePath}, {"secret", secret}};
}

const CheckDef& CheckNamed(const std::string& name) {
  for (const CheckDef& check : ValidationChecks())
    if (name == check.name) return check;
  throw std::runtime_error("no check named '" + name + "'");
}

// What the child said: its last step and its outcome, when it got that far.
struct ChildReport {
  bool valid = true; // false when some bytes were not the check's frames
  std::string lastStep;
  std::string values; // the last 'V' frame
  char outcome = 0;   // 'P', 'F' or 0 for none
  std::string text;
};

// Hex digits as Hex() writes them; false for anything else.
bool ReadHex(const std::string& digits, size_t* value) {
  static const std::string kDigits = "0123456789abcdef";
  *value = 0;
  for (const char c : digits) {
    const size_t at = kDigits.find(c);
    if (at == std::string::npos) return false;
    *value = *value * 16 + at;
  }
  return true;
}

ChildReport ParseFrames(const std::string& bytes, const std::string& secret) {
  ChildReport report;
  const size_t header = secret.size() + 1 + kLengthDigits;
  for (size_t at = 0; at < bytes.size();) {
    size_t length = 0;
    const bool framed = bytes.size() - at >= header && bytes.compare(at, secret.size(), secret) == 0 &&
                        ReadHex(bytes.substr(at + secret.size() + 1, kLengthDigits), &length) &&
                        bytes.size() - at - header >= length;
    const char kind = framed ? bytes[at + secret.size()] : 0;
    // Nothing may follow the outcome.
    if (!framed || report.outcome || (kind != 'S' && kind != 'V' && kind != 'P' && kind != 'F')) {
      report = ChildReport{};
      report.valid = false;
      return report;
    }
    std::string text = bytes.substr(at + header, length);
    if (kind == 'S') {
      report.lastStep = std::move(text);
    } else if (kind == 'V') {
      report.values = std::move(text);
    } else {
      report.outcome = kind;
      report.text = std::move(text);
    }
    at += header + length;
  }
  return report;
}

// Reads what is in the pipe now, without waiting.
void ReadAvailable(int fd, std::string* text) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || text->size() > kMaxReportBytes) return;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text->append(buffer, size_t(n));
  }
}

// Whether the child has ended, without reaping it (see EndLeftoverProcesses).
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
    if (errno != EINTR) return true; // no such child: nothing to wait for
  }
}

// Reads the child's report until the child ends or the deadline passes
// (false). The end of the child, not of the pipe, ends the report: a process
// the plug-in started may hold the pipe open long after. `tick` is called
// every `every` seconds of waiting.
bool CollectReport(pid_t pid, int fd, Clock::time_point deadline, std::string* text, double every,
                   const std::function<void(double seconds)>& tick) {
  char buffer[4096];
  bool open = true;
  const auto start = Clock::now();
  double next_tick = every;
  for (;;) {
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    if (tick && every > 0 && waited >= next_tick) {
      tick(waited);
      next_tick += every;
    }
    if (HasEnded(pid)) {
      ReadAvailable(fd, text);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const int wait_ms = int(std::min<long long>(left, 20));
    if (!open || text->size() > kMaxReportBytes) {
      usleep(useconds_t(wait_ms) * 1000);
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      open = false;
      continue;
    }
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

// "120 s", "2.5 s".
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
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

int RunCheckChild(const nlohmann::json& job, int out_fd) {
  CheckInput input;
  input.pluginPath = job.at("plugin").get<std::string>();
  input.seed = job.at("seed").get<uint64_t>();
  input.strictness = job.at("strictness").get<int>();
  input.tracePath = job.at("trace").get<std::string>();
  RunChild(CheckNamed(job.at("check").get<std::string>()), input, out_fd, job.at("secret").get<std::string>());
  return 0;
}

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
  // The trace goes with the check, however it ends (a signal that ends the
  // validator included).
  struct RemoveTrace {
    std::string path;
    SignalRemovedFile listed{path};
    ~RemoveTrace() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } remove_trace{child_input.tracePath};
  const std::string secret = NewSecret();
  AdoptOrphanedDescendants();
  const auto start = Clock::now();
  // The secret goes with the job, on the child's standard input.
  ChildStart how;
  how.ownProcessGroup = true;
  const StartedChild child = StartChild(kCheckWork, CheckJob(check, child_input, secret), how);
  const pid_t pid = child.pid;
  std::string text;
  const auto tick = [&](double seconds) {
    if (limits.waiting) limits.waiting(seconds, ParseFrames(text, secret).lastStep);
  };
  const bool finished = CollectReport(
      pid, child.answer,
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.secondsPerCheck)), &text,
      limits.waitingEvery, tick);
  if (!finished) kill(pid, SIGKILL);
  // The child is reaped last: until then no other process can take its ID,
  // which is also its group's.
  siginfo_t ended{};
  while (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
  const size_t leftover = EndLeftoverProcesses(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  close(child.answer);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const ChildReport report = ParseFrames(text, secret);
  const std::string during = report.lastStep.empty() ? "" : " during " + report.lastStep;
  if (!finished) {
    result.reason = "did not finish within " + SecondsText(limits.secondsPerCheck) + during;
  } else if (WIFSIGNALED(status)) {
    result.reason = "crashed with " + SignalName(WTERMSIG(status)) + during;
  } else if (!report.valid) {
    result.reason = "the check's report was not valid: something other than the check wrote to its channel";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !report.outcome) {
    result.reason = "the check's process ended with exit code " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " before it finished" + during;
  } else {
    result.passed = report.outcome == 'P';
    result.reason = report.text;
  }
  if (leftover > 0) {
    const std::string left = "left " + std::to_string(leftover) + " process" + (leftover == 1 ? "" : "es") +
                             " running after it ended (the validator ended them)";
    result.reason = result.passed ? left : result.reason + "; " + left;
    result.passed = false;
  }
  if (!result.passed) result.values = SplitLines(report.values);
  // Without an outcome from the child, the trace tells where it stopped.
  if (!report.outcome) result.lastCalls = LastLines(child_input.tracePath, limits.lastCallLines);
  return result;
}

} // namespace svhost
