#pragma once

// Writers of one SQLite file within this process take turns, first come first served.

#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace cafe::dbdetail {

// How long a statement waits for a lock that other processes hold (this process's writers queue in WriteQueue).
// SQLite's own busy handling does the waiting: its growing sleeps keep hundreds of waiting programs from polling
// the file, which at 1 ms each degraded far faster than the number of programs grew.
int lockWaitMs();
void setLockWaitMs(int ms);

// A writer of this process waits in the queue while the turn keeps changing hands, and gives up only when it has
// stayed with one writer longer than that writer's statement may wait for another program's lock: the writer
// holding the turn (at load, behind a slow disk or another program) fails by its own wait first and passes the turn
// on, and one that waits behind it never fails for that. A quarter more, as a margin.
inline int turnTimeoutMs()
{
    const int wait = lockWaitMs();
    return wait + wait / 4;
}

// SQLite's own busy handler sleeps up to 100 ms between tries and serves waiters in no order, so threads of one
// process that write the same file take turns here, first come first served; other processes are still met by
// the busy handler. A waiter gives up only when the turn has stayed with one writer for the busy timeout: a long
// queue of short turns (200 workstations, each commit an fsync) is the database working, not a lock, and so is one
// long turn of a writer that waits for another program within its own wait.
class WriteQueue {
public:
    bool acquire()
    {
        std::unique_lock lock(m_mutex);
        if (!m_held && m_waiters.empty()) {
            m_held = true;
            m_passedAt = std::chrono::steady_clock::now();
            return true;
        }
        Waiter self;
        m_waiters.push_back(&self);
        for (;;) {
            const auto stay = std::chrono::milliseconds(turnTimeoutMs());
            const auto deadline = m_passedAt + stay;
            if (self.cv.wait_until(lock, deadline, [&] { return self.granted; }))
                return true;
            if (m_passedAt + stay <= std::chrono::steady_clock::now())
                break; // the turn has not moved since the deadline was set
        }
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &self));
        return false;
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_passedAt = std::chrono::steady_clock::now();
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // Handed over directly, so no newcomer overtakes; notified under the lock because the waiter lives on its
        // own stack.
        Waiter* next = m_waiters.front();
        m_waiters.pop_front();
        next->granted = true;
        next->cv.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable cv;
        bool granted = false;
    };
    std::mutex m_mutex;
    bool m_held = false;
    std::chrono::steady_clock::time_point m_passedAt; // when the turn last changed hands
    std::deque<Waiter*> m_waiters;
};


// A connection's place in its file's write queue.
struct WriteTurn {
    std::shared_ptr<WriteQueue> queue;
    bool held = false;

    ~WriteTurn() { release(); }

    bool take()
    {
        if (!held && queue)
            held = queue->acquire();
        return held || !queue;
    }

    void release()
    {
        if (held) {
            held = false;
            queue->release();
        }
    }
};

// The queue of one file, shared by every connection of the process to it.
std::shared_ptr<WriteQueue> writeQueueFor(const QString& canonicalPath);

} // namespace cafe::dbdetail
