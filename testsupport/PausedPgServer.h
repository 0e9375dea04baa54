#pragma once

#include "platform/Database.h"
#include "platform/StatementObserver.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/WaitFor.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace cafe::test {

// The test cluster's processes stopped (SIGSTOP) for the life of this object, or until resume(), with the data
// tier's answer wait shortened to `answerWait` meanwhile, so that the test is quick. A watchdog goes on with them
// after `watchdog` at the latest, so that a call that would wait on them without end comes back (and the test fails
// on its outcome) instead of hanging, and a failing test never leaves a stopped server.
class PausedPgServer {
public:
    PausedPgServer(PgTestCluster& cluster, std::chrono::milliseconds answerWait, std::chrono::seconds watchdog)
        : m_cluster(cluster), m_answerWait(Database::answerWait())
    {
        m_cluster.pause();
        Database::setAnswerWait(answerWait);
        m_watchdog = std::thread([this, watchdog] {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, watchdog, [this] { return m_resumed; });
            m_cluster.resume();
        });
    }
    ~PausedPgServer() { resume(); }
    PausedPgServer(const PausedPgServer&) = delete;
    PausedPgServer& operator=(const PausedPgServer&) = delete;

    // Goes on with the server and gives the answer wait back.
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
        Database::setAnswerWait(m_answerWait);
    }

    // Once the server runs again: whether a new connection to `locator` is answered. Its first connect may come
    // late on a loaded machine, past the shortened connect to a server that left a round trip unanswered.
    static bool answersAgain(const QString& locator)
    {
        return waitFor([&] {
            try {
                Database::open(locator).scalar(QStringLiteral("SELECT 1"));
                return true;
            } catch (const DbError&) {
                return false;
            }
        }, ProgramWaitMs);
    }

private:
    PgTestCluster& m_cluster;
    std::chrono::milliseconds m_answerWait;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_resumed = false;
    std::thread m_watchdog;
};

// `start` while the test cluster is stopped: the window thread turns and `arrived` is not yet true; it comes once the
// server is back.
inline void expectNotHeldWhileStopped(const std::function<void()>& start, const std::function<bool()>& arrived)
{
    {
        // The answer wait outlasts the test's own wait: only the server's return lets the call come back.
        PausedPgServer paused(PgTestCluster::instance(), std::chrono::seconds(300), std::chrono::seconds(120));
        start();
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, ProgramWaitMs));
        EXPECT_FALSE(arrived());
    }
    EXPECT_TRUE(QTest::qWaitFor(arrived, ProgramWaitMs));
}

// Stops the test cluster as the COMMIT of the first transaction that sent a statement beginning with `marker` goes
// out, so that the server holds the whole write and carries it out once it runs again, while its answer does not come
// within `answerWait`. Watches this process's statements for its life.
class PauseAtCommit {
public:
    PauseAtCommit(PgTestCluster& cluster, const QString& marker, std::chrono::milliseconds answerWait)
    {
        State& s = state();
        const std::lock_guard guard(s.mutex);
        s.cluster = &cluster;
        s.marker = marker;
        s.answerWait = answerWait;
        s.markerSent = false;
        StatementObserver::set(&PauseAtCommit::seen);
    }
    ~PauseAtCommit()
    {
        StatementObserver::set(nullptr);
        resume();
    }
    PauseAtCommit(const PauseAtCommit&) = delete;
    PauseAtCommit& operator=(const PauseAtCommit&) = delete;

    bool paused() const
    {
        const std::lock_guard guard(state().mutex);
        return state().paused.has_value();
    }
    void resume()
    {
        const std::lock_guard guard(state().mutex);
        state().paused.reset();
    }

private:
    struct State {
        std::mutex mutex;
        PgTestCluster* cluster = nullptr;
        QString marker;
        std::chrono::milliseconds answerWait{0};
        bool markerSent = false;
        std::optional<PausedPgServer> paused;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void seen(const QString& sql, const QVariantList&)
    {
        State& s = state();
        const std::lock_guard guard(s.mutex);
        if (sql.startsWith(s.marker))
            s.markerSent = true;
        else if (s.markerSent && !s.paused && sql == QLatin1String("COMMIT"))
            s.paused.emplace(*s.cluster, s.answerWait, std::chrono::seconds(60));
    }
};

} // namespace cafe::test
