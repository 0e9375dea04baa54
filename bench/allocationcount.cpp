// Counts the program's heap allocations, for speedbench's allocations per cell: loaded with LD_PRELOAD, it stands
// before glibc's malloc, calloc and realloc and passes each on. The benchmark finds the count by name; without this
// library it prints no count and pays nothing for one.
#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

namespace {
std::atomic<unsigned long long> g_allocations{0};
}

__attribute__((visibility("default"))) unsigned long long cafeBenchAllocations()
{
    return g_allocations.load(std::memory_order_relaxed);
}

__attribute__((visibility("default"))) void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* block, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}
