#include "common/FreedMemory.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace cafe {
namespace {

#ifdef __GLIBC__
// The main heap's size after 40 MB of small blocks were taken and all given back.
std::size_t heapAfterFreeingSmallBlocks()
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 40 * 1024; ++i) {
        blocks.emplace_back(new char[1000]);
        blocks.back()[0] = char(i);
    }
    blocks.clear();
    blocks.shrink_to_fit();
    return mallinfo2().arena;
}

TEST(FreedMemory, SmallBlocksGivenBackStayForTheNextRead)
{
    freedmemory::keepFreedMemory();
    freedmemory::keepFreedMemory();
    EXPECT_GT(heapAfterFreeingSmallBlocks(), std::size_t(30) * 1024 * 1024);
}

long threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The page faults of taking, touching and freeing a block of `bytes` 20 times on the calling thread.
long faultsOfReusedBlock(std::size_t bytes)
{
    const long before = threadFaults();
    for (int i = 0; i < 20; ++i) {
        auto* block = static_cast<char*>(std::malloc(bytes));
        std::memset(block, i, bytes);
        // Keeps the compiler from leaving out the block.
        asm volatile("" : : "r"(block) : "memory");
        std::free(block);
    }
    return threadFaults() - before;
}

// Memory given back is taken again without faulting it in anew: only the first use of a block may fault.
TEST(FreedMemory, LargeBlocksGivenBackAreReusedWithoutFaults)
{
    freedmemory::keepFreedMemory();
    struct Case {
        const char* what;
        std::size_t bytes;
        bool onWorker;
    };
    const Case cases[] = {
        {"a list's array on the main thread", std::size_t(1) << 20, false},
        {"a list's array on a worker thread", std::size_t(1) << 20, true},
        {"a PDF page buffer", std::size_t(10) << 20, false},
        {"a read's large array on a worker thread", std::size_t(24) << 20, true},
    };
    for (const Case& c : cases) {
        long faults = 0;
        if (c.onWorker)
            std::thread([&] { faults = faultsOfReusedBlock(c.bytes); }).join();
        else
            faults = faultsOfReusedBlock(c.bytes);
        const long pagesOfOneUse = long(c.bytes / 4096);
        EXPECT_LE(faults, pagesOfOneUse + 64) << c.what;
    }
}

long processFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A worker thread that already holds 40 MB takes 40 MB more in small blocks, as a read's rows, and the main thread
// frees them, as the window drops the list it showed. Together they outgrow a thread arena's first heap of 64 MB.
// Exits 0 when no read after the first faulted in 1,000 pages (4 MB) or more.
[[noreturn]] void readOnWorkerAgainAndAgain()
{
    freedmemory::allocateInOneArena();
    freedmemory::keepFreedMemory();
    constexpr std::size_t blockBytes = 100;
    constexpr std::size_t blocksPerRead = (std::size_t(40) << 20) / blockBytes;
    auto takeOnWorker = [&](std::vector<char*>& blocks) {
        std::thread([&] {
            for (std::size_t i = 0; i < blocksPerRead; ++i) {
                blocks.push_back(static_cast<char*>(std::malloc(blockBytes)));
                std::memset(blocks.back(), int(i), blockBytes);
            }
        }).join();
    };
    std::vector<char*> held;
    takeOnWorker(held);
    long mostFaults = 0;
    for (int read = 0; read < 4; ++read) {
        std::vector<char*> rows;
        const long before = processFaults();
        takeOnWorker(rows);
        if (read > 0)
            mostFaults = std::max(mostFaults, processFaults() - before);
        for (char* block : rows)
            std::free(block);
    }
    std::fprintf(stderr, "most faults of a read after the first: %ld\n", mostFaults);
    std::exit(mostFaults < 1000 ? 0 : 1);
}

// The excess over the first heap was unmapped as soon as it was empty, and faulted in anew by every read.
TEST(FreedMemoryDeathTest, AWorkersReadsBeyondOneHeapTakeTheirMemoryAgainWithoutFaults)
{
    // A process of its own, started afresh: the setting holds only from before the first thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readOnWorkerAgainAndAgain(), testing::ExitedWithCode(0), "");
}

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Four threads read 200 MB of rows at once in the one arena and free them, while a small block taken last stays at
// the heap's top. Exits 0 once the process's resident memory is back within 40 MB of where it started.
[[noreturn]] void readOnThreadsAndRest()
{
    freedmemory::allocateInOneArena();
    freedmemory::keepFreedMemory();
    const long before = residentKilobytes();
    constexpr std::size_t blockBytes = 120;
    constexpr std::size_t blocksPerThread = (std::size_t(50) << 20) / blockBytes;
    std::vector<std::vector<char*>> rows(4);
    std::vector<std::thread> threads;
    for (auto& read : rows)
        threads.emplace_back([&read] {
            for (std::size_t i = 0; i < blocksPerThread; ++i) {
                read.push_back(static_cast<char*>(std::malloc(blockBytes)));
                std::memset(read.back(), int(i), blockBytes);
            }
        });
    for (std::thread& t : threads)
        t.join();
    char* kept = static_cast<char*>(std::malloc(blockBytes));
    std::memset(kept, 1, blockBytes);
    for (auto& read : rows) {
        for (char* block : read)
            std::free(block);
        read = {};
    }
    freedmemory::returnWhenIdle();
    const bool back = test::waitFor([&] { return residentKilobytes() - before < 40 * 1024; }, test::ProgramWaitMs);
    std::fprintf(stderr, "resident memory grew by %ld KB\n", residentKilobytes() - before);
    std::free(kept);
    std::exit(back ? 0 : 1);
}

// The heap keeps what is freed below a block still in use, whatever its trim limit: after a rest it goes back.
TEST(FreedMemoryDeathTest, ReadsFreedOnManyThreadsGoBackToTheSystemAfterARest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readOnThreadsAndRest(), testing::ExitedWithCode(0), "");
}
#endif

} // namespace
} // namespace cafe
