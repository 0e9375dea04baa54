#include "common/FreedMemory.h"

#include <algorithm>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace cafe::freedmemory {

namespace {

constexpr int glibcUsual = 128 * 1024;
constexpr int keptForReads = 256 * 1024 * 1024;
constexpr int keptForPages = 64 * 1024 * 1024;
constexpr int heapBlockForPages = 32 * 1024 * 1024;

struct Limits {
    std::mutex lock;
    int standingTrim = glibcUsual;
    int pagesPainting = 0;
};

Limits& limits()
{
    static Limits l;
    return l;
}

// Under the lock.
void applyTrim(const Limits& l)
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, l.pagesPainting > 0 ? std::max(l.standingTrim, keptForPages) : l.standingTrim);
#else
    (void)l;
#endif
}

void applyHeapBlock(const Limits& l)
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, l.pagesPainting > 0 ? heapBlockForPages : glibcUsual);
#else
    (void)l;
#endif
}

} // namespace

void keepForReads()
{
    Limits& l = limits();
    const std::lock_guard guard(l.lock);
    if (l.standingTrim == keptForReads)
        return;
    l.standingTrim = keptForReads;
    applyTrim(l);
}

KeptForPages::KeptForPages()
{
    Limits& l = limits();
    const std::lock_guard guard(l.lock);
    if (++l.pagesPainting > 1)
        return;
    applyHeapBlock(l);
    applyTrim(l);
}

KeptForPages::~KeptForPages()
{
    Limits& l = limits();
    const std::lock_guard guard(l.lock);
    if (--l.pagesPainting > 0)
        return;
    applyTrim(l);
    applyHeapBlock(l);
}

} // namespace cafe::freedmemory
