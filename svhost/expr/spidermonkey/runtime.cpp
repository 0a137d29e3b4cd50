#include "runtime.h"

#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Principals.h>
#include <js/Stack.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace svhost::expr::sm {

namespace {

// How often the watchdog reads the evaluating thread's CPU time.
constexpr auto kWatchdogPeriod = std::chrono::milliseconds(5);

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Ends every script while the running evaluation's budget is spent.
bool OnInterrupt(JSContext*) noexcept { return !Expired() && !MemorySpent(); }

// The bytes the process has allocated (malloc's small blocks and the large
// ones it maps).
size_t AllocatedBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Code built from text at run time (eval, Function, their generator and
// async forms) is refused: an expression runs only the text it was compiled from.
bool NoCodeFromText(JSContext*, JS::RuntimeCode, JS::HandleString) noexcept { return false; }

const JSSecurityCallbacks kSecurity = {NoCodeFromText, nullptr};

// The watchdog: while an evaluation is armed, reads its thread's CPU time
// and asks the engine for an interrupt once the budget is spent.
class Watchdog {
 public:
  explicit Watchdog(JSContext* cx) : cx_(cx), thread_([this] { Loop(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Arm(double cpu_seconds) {
    clockid_t clock{};
    pthread_getcpuclockid(pthread_self(), &clock);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      clock_ = clock;
      deadline_ = CpuSeconds(clock) + cpu_seconds;
      memoryLimit_ = 0; // read at the watchdog's first look: most evaluations end before it
      armedAt_ = std::chrono::steady_clock::now();
      ++evaluation_;
      armed_ = true;
      expired_ = false;
      memorySpent_ = false;
      wake = idle_;
    }
    // An idle watchdog is woken; a watching one finds the new evaluation at
    // its next look (waking it for every evaluation costs more than most
    // evaluations do).
    if (wake) wake_.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    expired_ = false;
    memorySpent_ = false;
  }
  bool Expired() const { return expired_; }
  bool MemorySpent() const { return memorySpent_; }

 private:
  // Every period while an evaluation is armed: its CPU time against its
  // deadline, and what malloc holds against the evaluation's limit. What
  // malloc holds costs in proportion to its free blocks to read, so it is
  // read without the lock, and first when an evaluation has run a whole
  // period (that first period's allocations are not counted).
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!armed_) {
        idle_ = true;
        wake_.wait(lock);
        idle_ = false;
        continue;
      }
      wake_.wait_for(lock, kWatchdogPeriod);
      if (!armed_ || expired_ || memorySpent_ || std::chrono::steady_clock::now() - armedAt_ < kWatchdogPeriod)
        continue;
      const uint64_t evaluation = evaluation_;
      const clockid_t clock = clock_;
      const double deadline = deadline_;
      lock.unlock();
      const bool late = CpuSeconds(clock) >= deadline;
      const size_t allocated = late ? 0 : AllocatedBytes();
      lock.lock();
      if (!armed_ || evaluation_ != evaluation) continue; // it ended meanwhile
      if (late)
        expired_ = true;
      else if (memoryLimit_ == 0)
        memoryLimit_ = allocated + kHeapBytes;
      else if (allocated > memoryLimit_)
        memorySpent_ = true;
      if (expired_ || memorySpent_) JS_RequestInterruptCallback(cx_); // safe from any thread
    }
  }

  JSContext* cx_;
  std::mutex mutex_;
  std::condition_variable wake_;
  clockid_t clock_{};
  double deadline_ = 0;
  size_t memoryLimit_ = 0;
  std::chrono::steady_clock::time_point armedAt_;
  uint64_t evaluation_ = 0;
  bool armed_ = false, quit_ = false, idle_ = false;
  std::atomic<bool> expired_{false}, memorySpent_{false};
  std::thread thread_;
};

// The engine and its one context; shut down when the process ends.
struct Runtime {
  Runtime() {
    if (!JS_Init()) throw std::runtime_error("the JavaScript engine could not start");
    cx = JS_NewContext(kHeapBytes + (kHeapBytes >> 1)); // room for the nursery beside the heap
    if (!cx) throw std::runtime_error("the JavaScript engine could not make a context");
    JS_SetNativeStackQuota(cx, NativeStackQuota());
    JS_SetGCParameter(cx, JSGC_MAX_BYTES, uint32_t(kHeapBytes));
    if (!JS::InitSelfHostedCode(cx)) throw std::runtime_error("the JavaScript engine's own library does not load");
    JS_SetSecurityCallbacks(cx, &kSecurity);
    JS_AddInterruptCallback(cx, OnInterrupt);
    owner = std::this_thread::get_id();
    watchdog = new Watchdog(cx);
  }
  ~Runtime() {
    delete watchdog;
    JS_DestroyContext(cx);
    JS_ShutDown();
  }
  JSContext* cx = nullptr;
  std::thread::id owner;
  Watchdog* watchdog = nullptr;
};

Runtime& TheRuntime() {
  static Runtime runtime;
  return runtime;
}

} // namespace

JSContext* Context() {
  Runtime& r = TheRuntime();
  if (r.owner != std::this_thread::get_id())
    throw std::runtime_error("expressions are evaluated on one thread only, the one that evaluated first");
  return r.cx;
}

void Arm(double cpu_seconds) { TheRuntime().watchdog->Arm(cpu_seconds); }
void Disarm() { TheRuntime().watchdog->Disarm(); }
bool Expired() { return TheRuntime().watchdog->Expired(); }
bool MemorySpent() { return TheRuntime().watchdog->MemorySpent(); }

} // namespace svhost::expr::sm
