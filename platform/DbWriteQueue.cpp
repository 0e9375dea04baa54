#include "platform/DbWriteQueue.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <thread>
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

int busyWait(void*, int count)
{
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        since = now;
    if (now - since >= std::chrono::milliseconds(kBusyTimeoutMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

} // namespace cafe::dbdetail
