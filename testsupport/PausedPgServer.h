#pragma once

#include "testsupport/PgTestCluster.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cafe::test {

// The test cluster's processes stopped (SIGSTOP) for the life of this object, or until resume(). A watchdog goes on
// with them after `watchdog` at the latest, so that a call that would wait on them without end comes back (and the
// test fails on its outcome) instead of hanging, and a failing test never leaves a stopped server.
class PausedPgServer {
public:
    PausedPgServer(PgTestCluster& cluster, std::chrono::seconds watchdog) : m_cluster(cluster)
    {
        m_cluster.pause();
        m_watchdog = std::thread([this, watchdog] {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, watchdog, [this] { return m_resumed; });
            m_cluster.resume();
        });
    }
    ~PausedPgServer() { resume(); }
    PausedPgServer(const PausedPgServer&) = delete;
    PausedPgServer& operator=(const PausedPgServer&) = delete;

    void resume()
    {
        if (!m_watchdog.joinable())
            return;
        {
            const std::lock_guard guard(m_mutex);
            m_resumed = true;
        }
        m_changed.notify_all();
        m_watchdog.join();
    }

private:
    PgTestCluster& m_cluster;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_resumed = false;
    std::thread m_watchdog;
};

} // namespace cafe::test
