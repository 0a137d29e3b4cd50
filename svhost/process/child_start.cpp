#include "child_start.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "pipe_io.h"
#include "self_command.h"

namespace svhost {

namespace {

// A pipe whose ends are close-on-exec and above the standard descriptors (a
// parent started with one of those closed would get it back from pipe()),
// so that placing an end on the child's standard input overwrites nothing.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Fail("cannot make a pipe");
    ends_[0] = fds[0];
    ends_[1] = fds[1];
    for (int& end : ends_) {
      if (end > STDERR_FILENO) continue;
      const int moved = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      const int error = errno;
      close(end);
      end = moved;
      errno = error;
      if (moved < 0) Fail("cannot make a pipe");
    }
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int Read() const { return ends_[0]; }
  int Write() const { return ends_[1]; }
  void Close(int end) {
    if (ends_[end] >= 0) close(ends_[end]);
    ends_[end] = -1;
  }
  // Hands the read end over to the caller.
  int TakeRead() {
    const int fd = ends_[0];
    ends_[0] = -1;
    return fd;
  }

  [[noreturn]] static void Fail(const std::string& what) {
    throw std::runtime_error("cannot start a process: " + what + " (" + std::strerror(errno) + ")");
  }

 private:
  int ends_[2] = {-1, -1};
};

// In the child between fork and exec, where only async-signal-safe calls
// may be made: places the job on standard input, lets the answer pipe's
// write end through the exec, and runs the program. When that fails, the
// reason (errno) goes to the parent on `exec_error`, which exec would have
// closed.
[[noreturn]] void ExecChild(char* const* argv, int job_in, int answer_out, int exec_error, bool own_group) {
  if ((!own_group || setpgid(0, 0) == 0) && dup2(job_in, STDIN_FILENO) >= 0 && fcntl(answer_out, F_SETFD, 0) == 0)
    execv(argv[0], argv);
  const int error = errno;
  const ssize_t ignored = write(exec_error, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

} // namespace

StartedChild StartChild(const std::string& work, const nlohmann::json& job, const ChildStart& how) {
  std::vector<std::string> words = SelfCommand();
  words.push_back(kChildArgument);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Pipe job_pipe, answer_pipe, exec_error;
  const nlohmann::json envelope = {{"work", work}, {"answerFd", answer_pipe.Write()}, {"job", job}};
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) Pipe::Fail("fork failed");
  if (pid == 0) ExecChild(argv.data(), job_pipe.Read(), answer_pipe.Write(), exec_error.Write(), how.ownProcessGroup);
  job_pipe.Close(0);
  answer_pipe.Close(1);
  exec_error.Close(1);
  const std::string error = ReadAll(exec_error.Read());
  if (!error.empty()) {
    int code = 0;
    std::memcpy(&code, error.data(), std::min(error.size(), sizeof code));
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    errno = code;
    Pipe::Fail("cannot run " + words.front());
  }
  // A child that ends before it has read its job only shortens this write.
  WriteAll(job_pipe.Write(), envelope.dump());
  return {pid, answer_pipe.TakeRead()};
}

bool IsChildStart(int argc, const char* const* argv) { return argc > 1 && std::strcmp(argv[1], kChildArgument) == 0; }

void RunChild(const std::vector<ChildWork>& works) {
  int code = 2;
  int answer_fd = -1;
  if (isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "svhost: %s is how svhost starts its own child processes, with their job on standard input\n",
                 kChildArgument);
  } else {
    const nlohmann::json envelope = nlohmann::json::parse(ReadAll(STDIN_FILENO), nullptr, false);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && dup2(null_fd, STDIN_FILENO) >= 0) close(null_fd);
    const ChildWork* found = nullptr;
    try {
      answer_fd = envelope.at("answerFd").get<int>();
      const std::string name = envelope.at("work").get<std::string>();
      for (const ChildWork& w : works)
        if (name == w.name) found = &w;
      if (found == nullptr) throw std::runtime_error("no work named '" + name + "'");
      code = found->run(envelope.at("job"), answer_fd);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "svhost: a child process could not do its job: %s\n", e.what());
    }
  }
  if (answer_fd >= 0) close(answer_fd);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

} // namespace svhost
