// The memory and CPU time one expression evaluation may use.
//
// The engine's heap allocates through HeapBudget: every block carries its
// size, so the bytes in use are known at every moment. While an evaluation
// runs, an allocation that would take the heap more than the memory budget
// above where the evaluation began fails, and so does every allocation after
// the evaluation's CPU time (checked every few allocations) has run out: the
// engine then raises an error and the evaluation unwinds, whatever built-in
// was working. Loops check the CPU time too (Tick), so code that allocates
// nothing is bounded the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace svhost::expr {

class HeapBudget {
 public:
  enum class Stop { None, Memory, Time, Rounds };

  HeapBudget(size_t memory_bytes, double cpu_seconds, long long loop_rounds)
      : memoryBytes_(memory_bytes), cpuSeconds_(cpu_seconds), loopRounds_(loop_rounds) {}

  // The engine's allocation functions; `udata` is the HeapBudget.
  static void* Alloc(void* udata, size_t size) noexcept;
  static void* Realloc(void* udata, void* ptr, size_t size) noexcept;
  static void Free(void* udata, void* ptr) noexcept;

  // An evaluation begins (limits apply) or ends (limits lifted, the reason
  // for a stop forgotten).
  void Begin();
  void End();

  // One loop round: false once the evaluation must stop.
  bool Tick();

  void* owner = nullptr; // the engine the heap belongs to

  // Why the running evaluation was stopped, if it was.
  Stop stopped() const { return stop_; }
  size_t bytesInUse() const { return used_; }
  size_t peakBytes() const { return peak_; }
  size_t memoryBudget() const { return memoryBytes_; }
  double cpuBudget() const { return cpuSeconds_; }
  long long roundBudget() const { return loopRounds_; }

 private:
  bool Allows(size_t more);
  bool OutOfTime();

  size_t memoryBytes_;
  double cpuSeconds_;
  long long loopRounds_;
  bool active_ = false;
  Stop stop_ = Stop::None;
  size_t used_ = 0, peak_ = 0, limit_ = 0;
  double started_ = 0;
  long long rounds_ = 0;
  unsigned allocations_ = 0;
};

} // namespace svhost::expr
