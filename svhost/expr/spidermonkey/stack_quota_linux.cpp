#include <pthread.h>

#include <algorithm>

#include "runtime.h"

namespace svhost::expr::sm {

namespace {

// Left below the engine's limit for the C++ that runs between its frames
// (natives, nested evaluations) and for the signal handlers.
constexpr size_t kStackMargin = size_t(256) << 10;
constexpr size_t kDefaultStack = size_t(1) << 20;

} // namespace

// The engine finds the thread's stack base itself (pthread_getattr_np); the
// quota is the thread's stack size less a margin.
size_t NativeStackQuota() {
  pthread_attr_t attr;
  size_t size = kDefaultStack;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size > 2 * kStackMargin ? size - kStackMargin : size / 2;
}

} // namespace svhost::expr::sm
