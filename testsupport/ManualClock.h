#pragma once

#include "common/Clock.h"

#include <QMutex>

#include <memory>
#include <vector>

namespace cafe::test {

// Virtual time: advance() moves now() and fires due timers in time order (ties in the order they were armed),
// so a test runs minutes of a session in milliseconds. now() may be read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    ~ManualClock() override;

    QDateTime now() const override;
    // Moved by advance() and stall(), never by set().
    std::chrono::milliseconds steady() const override { return std::chrono::milliseconds(elapsedMs()); }
    std::unique_ptr<Timer> every(std::chrono::milliseconds interval, std::function<void()> callback) override;
    std::unique_ptr<Timer> once(std::chrono::milliseconds interval, std::function<void()> callback) override;

    // Moves time forward by `by`, firing every timer that comes due on the way at its own moment.
    void advance(std::chrono::milliseconds by);
    // Moves time forward without firing anything, as for a program that was stopped or hung: the timers that came
    // due meanwhile fire once each at the next advance(), late, and count their interval afresh from then.
    void stall(std::chrono::milliseconds by);
    // Sets the time without firing anything (a changed system clock).
    void set(const QDateTime& time);
    // Time since the clock was made, in milliseconds (now() shows whole seconds only).
    qint64 elapsedMs() const;
    // Timers that would fire if time moved on.
    int runningTimers() const;

    struct Entry;

private:
    friend class ManualTimer;
    void arm(Entry& entry);

    QDateTime m_start;
    mutable QMutex m_mutex;
    qint64 m_ms = 0; // virtual milliseconds since m_start
    quint64 m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace cafe::test
