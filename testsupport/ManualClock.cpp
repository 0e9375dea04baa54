/*
 * Keeps a millisecond counter that moves only when a test moves it, and a list of timer entries
 * due at points on that counter. The clock's list and the ManualTimer given to the caller share
 * each entry; the timer changes it and arms it again from the present moment. advance() steps from
 * one due entry to the next, calling back on its caller's thread. The mutex is not recursive, so
 * locking methods are called only while it is free.
 */
#include "testsupport/ManualClock.h"

#include <QMutexLocker>

#include <algorithm>

namespace cafe::test {

struct ManualClock::Entry {
    std::chrono::milliseconds interval;
    bool single = false;
    bool enabled = true;
    bool alive = true;
    qint64 due = 0;
    quint64 order = 0;
    std::function<void()> callback;

    // Without the interval check a repeating timer of zero would stay due at the same moment and
    // advance() would never end.
    bool running() const { return alive && enabled && interval.count() > 0; }
};

class ManualTimer final : public Timer {
public:
    ManualTimer(ManualClock& clock, std::shared_ptr<ManualClock::Entry> entry)
        : m_clock(clock)
        , m_entry(std::move(entry))
    {
    }
    // The entry is only marked here and leaves the list at a later pass of advance(), so a
    // callback can destroy its own timer.
    ~ManualTimer() override { m_entry->alive = false; }

    void setInterval(std::chrono::milliseconds interval) override
    {
        m_entry->interval = interval;
        m_clock.arm(*m_entry);
    }
    std::chrono::milliseconds interval() const override { return m_entry->interval; }
    void setEnabled(bool enabled) override
    {
        m_entry->enabled = enabled;
        m_clock.arm(*m_entry);
    }
    bool isEnabled() const override { return m_entry->enabled; }

private:
    ManualClock& m_clock;
    std::shared_ptr<ManualClock::Entry> m_entry;
};

ManualClock::ManualClock(const QDateTime& start)
    : m_start(wholeSeconds(start))
{
}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_start.addMSecs(m_ms - m_ms % 1000);
}

void ManualClock::stall(std::chrono::milliseconds by)
{
    QMutexLocker lock(&m_mutex);
    m_ms += std::max<qint64>(0, by.count());
}

void ManualClock::set(const QDateTime& time)
{
    QMutexLocker lock(&m_mutex);
    // Takes off the whole seconds already counted, so that now() gives `time` while elapsedMs()
    // stays: at 2500 ms, setting 12:00:00 makes the start 11:59:58.
    m_start = wholeSeconds(time).addMSecs(-(m_ms - m_ms % 1000));
}

qint64 ManualClock::elapsedMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_ms;
}

void ManualClock::arm(Entry& entry)
{
    QMutexLocker lock(&m_mutex);
    entry.due = m_ms + entry.interval.count();
    entry.order = ++m_sequence;
}

std::unique_ptr<Timer> ManualClock::every(std::chrono::milliseconds interval, std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->interval = interval;
    entry->callback = std::move(callback);
    arm(*entry);
    {
        QMutexLocker lock(&m_mutex);
        m_entries.push_back(entry);
    }
    return std::make_unique<ManualTimer>(*this, entry);
}

std::unique_ptr<Timer> ManualClock::once(std::chrono::milliseconds interval, std::function<void()> callback)
{
    auto timer = every(interval, std::move(callback));
    // Locked only now, since every() takes the mutex itself; the entry it appended is the last.
    QMutexLocker lock(&m_mutex);
    m_entries.back()->single = true;
    return timer;
}

int ManualClock::runningTimers() const
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->running(); }));
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    qint64 target;
    {
        QMutexLocker lock(&m_mutex);
        target = m_ms + std::max<qint64>(0, by.count());
    }
    for (;;) {
        std::shared_ptr<Entry> next;
        {
            QMutexLocker lock(&m_mutex);
            std::erase_if(m_entries, [](const auto& e) { return !e->alive; });
            for (const auto& e : m_entries) {
                if (!e->running() || e->due > target)
                    continue;
                if (!next || e->due < next->due || (e->due == next->due && e->order < next->order))
                    next = e;
            }
            if (!next) {
                m_ms = target;
                return;
            }
            // After a stall the due time may lie in the past, and time must not run back: a 1000
            // ms timer stalled to 3500 fires once at 3500 and is next due at 4500.
            m_ms = std::max(m_ms, next->due);
            if (next->single)
                next->enabled = false;
            else {
                next->due = m_ms + next->interval.count();
                next->order = ++m_sequence;
            }
        }
        // The callback runs unlocked: it may read now(), make timers or destroy its own.
        auto callback = next->callback;
        callback();
    }
}

} // namespace cafe::test
