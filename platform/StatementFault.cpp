/*
 * Picks which statement on one armed locator is to fail: arm() sets the locator and target, and
 * due() counts matching calls against them. The mutex guards the plain variables; the atomic flag
 * lets due() skip the lock while nothing is armed.
 */
#include "platform/StatementFault.h"

#include <atomic>
#include <mutex>

namespace cafe {

namespace {

std::atomic<bool> armed{false};
std::mutex mutex;
QString armedLocator;
int target = 0;
int seen = 0;
bool delivered = false;

} // namespace

void StatementFault::arm(const QString& locator, int k)
{
    std::lock_guard lock(mutex);
    armedLocator = locator;
    target = k;
    seen = 0;
    delivered = false;
    armed.store(true);
}

void StatementFault::disarm()
{
    std::lock_guard lock(mutex);
    armed.store(false);
    armedLocator.clear();
    target = 0;
    seen = 0;
    delivered = false;
}

int StatementFault::counted()
{
    std::lock_guard lock(mutex);
    return seen;
}

bool StatementFault::fired()
{
    std::lock_guard lock(mutex);
    return delivered;
}

bool StatementFault::due(const QString& locator)
{
    if (!armed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard lock(mutex);
    if (!armed.load() || locator != armedLocator)
        return false;
    // With target 2 the second match returns true; the third makes seen 3, so the fault fires once
    // per arming.
    ++seen;
    if (target > 0 && seen == target) {
        delivered = true;
        return true;
    }
    return false;
}

} // namespace cafe
