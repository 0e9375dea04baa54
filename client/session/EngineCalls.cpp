#include "client/session/EngineCalls.h"

namespace cafe::client {

ThreadedEngineCalls::ThreadedEngineCalls()
{
    m_pool.setMaxThreadCount(1);
    // The thread stays, with the database connections it keeps.
    m_pool.setExpiryTimeout(-1);
}

ThreadedEngineCalls::~ThreadedEngineCalls()
{
    m_pool.waitForDone();
}

void ThreadedEngineCalls::run(std::function<void()> work, std::function<void()> then)
{
    QObject* home = &m_home;
    m_pool.start([work = std::move(work), then = std::move(then), home] {
        try {
            work();
        } catch (...) {
            // Work says its outcome through what it captured.
        }
        QMetaObject::invokeMethod(home, then, Qt::QueuedConnection);
    });
}

} // namespace cafe::client
