/*
 * Supplies the program's time and timers through one replaceable clock. Callers reach it through
 * an atomic pointer that a scope object can swap for a while; as long as that pointer is null, a
 * system clock made at first use answers. The timers it hands out wrap a QTimer and keep their own
 * enabled flag and interval, from which the QTimer is started or stopped again at each change.
 */
#include "common/Clock.h"

#include <time.h>

#include <QTimer>

#include <atomic>

namespace cafe {

namespace {

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> installed{nullptr};

class SystemTimer final : public Timer {
public:
    SystemTimer(std::chrono::milliseconds interval, bool single, std::function<void()> callback)
        : m_interval(interval)
        , m_callback(std::move(callback))
    {
        m_timer.setSingleShot(single);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Cleared before the callback runs, so a callback that enables its one-shot timer
            // again is not overruled afterwards.
            if (m_timer.isSingleShot())
                m_enabled = false;
            m_callback();
        });
        arm();
    }

    void setInterval(std::chrono::milliseconds interval) override
    {
        m_interval = interval;
        arm();
    }
    std::chrono::milliseconds interval() const override { return m_interval; }
    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        arm();
    }
    bool isEnabled() const override { return m_enabled; }

private:
    void arm()
    {
        // A QTimer with interval 0 would fire at every turn of the event loop, so such an interval
        // must stop it. Starting a running QTimer begins its count again.
        if (m_enabled && m_interval.count() > 0)
            m_timer.start(m_interval);
        else
            m_timer.stop();
    }

    QTimer m_timer;
    std::chrono::milliseconds m_interval;
    bool m_enabled = true;
    std::function<void()> m_callback;
};

} // namespace

Clock& Clock::current()
{
    Clock* clock = installed.load();
    return clock ? *clock : systemClock();
}

void Clock::setCurrent(Clock* clock)
{
    installed.store(clock);
}

// The exchange stores the new clock and keeps the old one in a single step; nested scopes
// therefore have to end in reverse order to restore the right clock.
CurrentClockScope::CurrentClockScope(Clock& clock)
    : m_previous(installed.exchange(&clock))
{
}

CurrentClockScope::~CurrentClockScope()
{
    installed.store(m_previous);
}

QDateTime wholeSeconds(const QDateTime& time)
{
    if (!time.isValid())
        return time;
    QDateTime t = time;
    const QTime tod = t.time();
    t.setTime(QTime(tod.hour(), tod.minute(), tod.second()));
    return t;
}

QDateTime SystemClock::now() const
{
    // The instant in whole seconds, made local once: setting the time of day on a local time converts it twice more.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

std::chrono::milliseconds SystemClock::steady() const
{
    // CLOCK_BOOTTIME also counts the time the system spends suspended, which CLOCK_MONOTONIC
    // leaves out.
    struct timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return std::chrono::milliseconds(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

std::unique_ptr<Timer> SystemClock::every(std::chrono::milliseconds interval, std::function<void()> callback)
{
    return std::make_unique<SystemTimer>(interval, false, std::move(callback));
}

std::unique_ptr<Timer> SystemClock::once(std::chrono::milliseconds interval, std::function<void()> callback)
{
    return std::make_unique<SystemTimer>(interval, true, std::move(callback));
}

} // namespace cafe
