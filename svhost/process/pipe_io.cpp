#include "pipe_io.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace svhost {

namespace {

// Keeps SIGPIPE from this thread while it lives: a write to a pipe whose
// reader is gone fails with EPIPE instead of ending the process. A SIGPIPE
// that such a write raised is taken back before the mask is restored; one
// that was pending before is left as it was.
class QuietBrokenPipe {
 public:
  QuietBrokenPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~QuietBrokenPipe() {
    if (raised_ && !wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  QuietBrokenPipe(const QuietBrokenPipe&) = delete;
  QuietBrokenPipe& operator=(const QuietBrokenPipe&) = delete;

  void Raised() { raised_ = true; }

 private:
  sigset_t pipe_, previous_;
  bool wasPending_ = false, raised_ = false;
};

} // namespace

void WriteAll(int fd, const std::string& bytes) {
  QuietBrokenPipe quiet;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) quiet.Raised();
    if (n <= 0) return;
    done += size_t(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, size_t(n));
  }
}

} // namespace svhost
