#include "common/FreedMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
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

TEST(FreedMemory, PagesPaintedMeanwhileLeaveTheFreedMemoryOfReadsKept)
{
    freedmemory::keepForReads();
    {
        const freedmemory::KeptForPages outer;
        const freedmemory::KeptForPages inner;
    }
    EXPECT_GT(heapAfterFreeingSmallBlocks(), std::size_t(30) * 1024 * 1024);
}
#endif

} // namespace
} // namespace cafe
