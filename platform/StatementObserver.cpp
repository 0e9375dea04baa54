/*
 * Hands each statement passed to notify() to one process-wide callback, which set() replaces;
 * while it is null, notify() does nothing.
 */
#include "platform/StatementObserver.h"

#include <atomic>

namespace cafe {

namespace {
std::atomic<StatementObserver::Callback> observer{nullptr};
} // namespace

void StatementObserver::set(Callback callback)
{
    observer.store(callback);
}

void StatementObserver::notify(const QString& sql, const QVariantList& values)
{
    if (const Callback callback = observer.load(std::memory_order_relaxed))
        callback(sql, values);
}

} // namespace cafe
