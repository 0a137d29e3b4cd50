#include <pthread.h>

#define NOMINMAX // windows.h must not define min and max over the C++ library's
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winternl.h>

#include <cstdint>

#include "runtime.h"

namespace svhost::expr::sm {

namespace {

// Left above the Win32 stack's low end for the C++ between the engine's
// frames and for Wine's own exception handling.
constexpr uintptr_t kStackMargin = uintptr_t(128) << 10;

} // namespace

// Under Wine the engine takes its stack base from the Linux thread
// (pthread_getattr_np), but the program runs on a Win32 stack of Wine's
// making, far below it. The quota is measured from the engine's base down to
// just above the Win32 stack's low end, so that its limit lands where the
// real stack ends. 0 (no quota) when the two cannot be related.
size_t NativeStackQuota() {
  pthread_attr_t attr;
  void* base = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  const uintptr_t top = uintptr_t(base) + size; // the engine's stack base: stacks grow down
  // The low end of the Win32 stack's reserve, from the thread's TEB.
  const uintptr_t low = reinterpret_cast<uintptr_t>(NtCurrentTeb()->DeallocationStack);
  if (low == 0 || low + kStackMargin >= top) return 0;
  return size_t(top - (low + kStackMargin));
}

} // namespace svhost::expr::sm
