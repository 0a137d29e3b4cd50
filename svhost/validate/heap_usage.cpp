/*
 * Adds glibc's in-use arena bytes and mapped-block bytes; without glibc 2.33 or later it returns
 * 0.
 */
#include "heap_usage.h"

#include <malloc.h>

namespace svhost {

uint64_t HeapBytesInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 info = mallinfo2();
  return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
#else
  return 0;
#endif
}

} // namespace svhost
