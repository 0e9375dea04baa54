#include "platform/DbWriteQueue.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace cafe::dbdetail {

std::shared_ptr<WriteQueue> writeQueueFor(const QString& canonicalPath)
{
    static std::mutex mutex;
    static std::unordered_map<QString, std::weak_ptr<WriteQueue>> queues;
    static std::size_t pruneAt = 64;
    std::lock_guard lock(mutex);
    std::weak_ptr<WriteQueue>& slot = queues[canonicalPath];
    if (std::shared_ptr<WriteQueue> queue = slot.lock())
        return queue;
    auto queue = std::make_shared<WriteQueue>();
    slot = queue;
    if (queues.size() >= pruneAt) {
        std::erase_if(queues, [](const auto& entry) { return entry.second.expired(); });
        pruneAt = std::max<std::size_t>(64, 2 * queues.size());
    }
    return queue;
}

namespace {
// 200 workstations logging in at once on a loaded machine queue for seconds; a minute is no stall but a lock.
std::atomic<int> lockWait{60000};
} // namespace

int lockWaitMs()
{
    return lockWait.load();
}

void setLockWaitMs(int ms)
{
    lockWait.store(std::max(ms, 1));
}

} // namespace cafe::dbdetail
