#include "common/FreedMemory.h"

#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace cafe::freedmemory {

void keepFreedMemory()
{
#ifdef __GLIBC__
    // Setting the trim limit alone switches off glibc's own raising of the mapping limit, which then stays at
    // 128 KB: every larger block was mapped and unmapped at each use. 32 MB is the highest mapping limit glibc
    // takes on 64-bit.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    });
#endif
}

void allocateInOneArena()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace cafe::freedmemory
