/*
 * Gives the engine's heap its allocation functions, each block prefixed by a header that records
 * its size so `used_` and `peak_` stay exact. Begin arms a memory limit relative to the bytes
 * already in use and starts a thread CPU clock. Allows and Tick then refuse once memory, time or
 * loop rounds run out. The stop reason sticks until End or the next Begin.
 */
#include "heap_budget.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace svhost::expr {

namespace {

// Each block starts with its size, padded so the caller's bytes stay aligned
// for any type.
constexpr size_t kHeader = alignof(std::max_align_t);
constexpr unsigned kAllocationsPerClockRead = 256;
constexpr long long kRoundsPerClockRead = 64;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

size_t SizeOf(void* block) {
  size_t n = 0;
  // The size sits `kHeader` bytes before the pointer the engine holds, where Stamp wrote it.
  std::memcpy(&n, static_cast<char*>(block) - kHeader, sizeof n);
  return n;
}

void* Stamp(void* raw, size_t size) {
  std::memcpy(raw, &size, sizeof size);
  return static_cast<char*>(raw) + kHeader;
}

} // namespace

bool HeapBudget::OutOfTime() {
  if (stop_ == Stop::None && ThreadCpuSeconds() - started_ > cpuSeconds_) stop_ = Stop::Time;
  return stop_ != Stop::None;
}

bool HeapBudget::Allows(size_t more) {
  if (!active_) return true;
  // Once a stop is recorded, every later allocation fails too, so the engine keeps unwinding.
  if (stop_ != Stop::None) return false;
  // The clock is read only on every 256th allocation (the 256th, 512th, ...), to keep allocation
  // cheap.
  if (++allocations_ % kAllocationsPerClockRead == 0 && OutOfTime()) return false;
  if (used_ + more > limit_) {
    stop_ = Stop::Memory;
    return false;
  }
  return true;
}

void* HeapBudget::Alloc(void* udata, size_t size) noexcept {
  auto& b = *static_cast<HeapBudget*>(udata);
  if (size > SIZE_MAX - kHeader || !b.Allows(size)) return nullptr;
  void* raw = std::malloc(size + kHeader);
  if (!raw) return nullptr;
  b.used_ += size;
  if (b.used_ > b.peak_) b.peak_ = b.used_;
  return Stamp(raw, size);
}

void* HeapBudget::Realloc(void* udata, void* ptr, size_t size) noexcept {
  if (!ptr) return Alloc(udata, size);
  auto& b = *static_cast<HeapBudget*>(udata);
  if (size == 0) {
    Free(udata, ptr);
    return nullptr;
  }
  const size_t old = SizeOf(ptr);
  // Shrinking is never refused; growth is charged only by the difference (100 to 150 bytes asks
  // Allows for 50).
  if (size > SIZE_MAX - kHeader || (size > old && !b.Allows(size - old))) return nullptr;
  void* raw = std::realloc(static_cast<char*>(ptr) - kHeader, size + kHeader);
  if (!raw) return nullptr;
  b.used_ = b.used_ - old + size;
  if (b.used_ > b.peak_) b.peak_ = b.used_;
  return Stamp(raw, size);
}

void HeapBudget::Free(void* udata, void* ptr) noexcept {
  if (!ptr) return;
  auto& b = *static_cast<HeapBudget*>(udata);
  b.used_ -= SizeOf(ptr);
  std::free(static_cast<char*>(ptr) - kHeader);
}

void HeapBudget::Begin() {
  active_ = true;
  stop_ = Stop::None;
  // With 10 MB already held at Begin, the evaluation may reach 10 MB plus `memoryBytes_`.
  limit_ = used_ + memoryBytes_;
  started_ = ThreadCpuSeconds();
  rounds_ = 0;
  allocations_ = 0;
}

void HeapBudget::End() {
  active_ = false;
  stop_ = Stop::None;
}

bool HeapBudget::Tick() {
  if (stop_ != Stop::None) return false;
  if (++rounds_ > loopRounds_) {
    stop_ = Stop::Rounds;
    return false;
  }
  // Rounds are counted on every call, but CPU time is checked only on every 64th.
  return rounds_ % kRoundsPerClockRead != 0 || !OutOfTime();
}

} // namespace svhost::expr
