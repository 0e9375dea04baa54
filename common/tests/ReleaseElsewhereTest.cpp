/*
 * Checks that cafe::releaseElsewhere destroys the value handed to it on another thread than the
 * caller's, using a probe whose destructor notes the thread it runs on.
 */
#include "common/ReleaseElsewhere.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Where the last holder of a value let it go.
struct Seen {
    std::atomic<bool> released = false;
    std::thread::id where;
};

struct Held {
    explicit Held(std::shared_ptr<Seen> s) : seen(std::move(s)) {}
    Held(Held&&) = default;
    ~Held()
    {
        if (seen) {
            // The thread id is a plain field, so it is written before the atomic flag: whoever
            // sees released as true also sees the id.
            seen->where = std::this_thread::get_id();
            seen->released = true;
        }
    }
    std::shared_ptr<Seen> seen; // none once moved from
};

TEST(ReleaseElsewhereTest, TheValueGoesOnAnotherThreadThanTheCallers)
{
    auto seen = std::make_shared<Seen>();
    cafe::releaseElsewhere(Held(seen));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    ASSERT_TRUE(seen->released);
    EXPECT_NE(seen->where, std::this_thread::get_id());
}

} // namespace
