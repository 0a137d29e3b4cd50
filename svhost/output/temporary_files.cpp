#include "temporary_files.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace svhost {

namespace {

// The list, read by the signal handler: each slot holds a name of its own
// (a copy made when the file was listed) or null. Slots are taken and freed
// with atomic exchanges, so the handler sees a whole name or none.
constexpr int kSlots = 256;
std::atomic<char*> g_slots[kSlots];

char* CopyOf(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The signals whose default action ends the program and that a handler may
// catch (SIGKILL and SIGSTOP cannot be; crash signals are left to the
// sanitizers and to the validator, which report them). Under Wine
// (SV_WINELIB) SIGQUIT, SIGUSR1 and SIGUSR2 are Wine's own: it stops and
// suspends its threads with them.
const int kEndingSignals[] = {
    SIGINT,  SIGTERM, SIGABRT,
#ifndef _WIN32
    SIGHUP,  SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ,
#ifndef SV_WINELIB
    SIGQUIT, SIGUSR1, SIGUSR2,
#endif
#endif
};

} // namespace

SignalRemovedFile::SignalRemovedFile(const std::string& path) {
  char* name = CopyOf(path);
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (g_slots[i].compare_exchange_strong(expected, name)) {
      slot_ = i;
      return;
    }
  }
  delete[] name;
}

SignalRemovedFile::~SignalRemovedFile() {
  if (slot_ >= 0) delete[] g_slots[slot_].exchange(nullptr);
}

void EndBySignal(int sig) {
  for (auto& slot : g_slots)
    if (const char* name = slot.load()) unlink(name);
  // The default action, as if no handler had been there: the signal is
  // blocked while its handler runs and arrives as soon as it returns.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void RemoveTemporariesOnSignal() {
  for (const int sig : kEndingSignals)
    if (std::signal(sig, EndBySignal) == SIG_IGN) std::signal(sig, SIG_IGN);
}

void ForgetInheritedTemporaries() {
  for (auto& slot : g_slots) delete[] slot.exchange(nullptr);
}

} // namespace svhost
