// How many bytes the process holds from its allocator: the allocator's own
// statistics (glibc's mallinfo2), chunks in its arenas and blocks it mapped
// for large requests alike. 0 where the allocator keeps no such figures
// (the sanitizer build's allocator; its leak checker covers lost memory).
#pragma once

#include <cstdint>

namespace svhost {

uint64_t HeapBytesInUse();

} // namespace svhost
