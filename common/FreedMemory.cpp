#include "common/FreedMemory.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

namespace {

// Long enough that a list read again soon, or the next of several, still finds the memory of the one before
// without faulting it in anew: with a rest of two seconds, reads of 100,000 rows a few seconds apart each took
// 40-65 ms more processor time.
constexpr auto kRest = std::chrono::seconds(10);

struct Returner {
    std::mutex mutex;
    std::condition_variable noted;
    std::chrono::steady_clock::time_point due{};
    bool started = false;
};

Returner& returner()
{
    static Returner* r = new Returner; // outlives every thread that still frees rows at exit
    return *r;
}

[[noreturn]] void returnAfterRests(Returner& r)
{
    std::unique_lock lock(r.mutex);
    for (;;) {
        if (r.due == std::chrono::steady_clock::time_point{}) {
            r.noted.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < r.due) {
            r.noted.wait_until(lock, r.due);
            continue;
        }
        r.due = {};
        lock.unlock();
#ifdef __GLIBC__
        // Every free page of every arena, wherever a block still in use keeps the heap from shrinking at its top.
        malloc_trim(0);
#endif
        lock.lock();
    }
}

} // namespace

void returnWhenIdle()
{
#ifdef __GLIBC__
    Returner& r = returner();
    {
        const std::lock_guard lock(r.mutex);
        r.due = std::chrono::steady_clock::now() + kRest;
        if (!r.started) {
            r.started = true;
            std::thread(returnAfterRests, std::ref(r)).detach();
        }
    }
    r.noted.notify_one();
#endif
}

} // namespace cafe::freedmemory
