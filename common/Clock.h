#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace cafe {

// A timer made by a Clock. An interval of 0 or less is a stopped timer, so that a setting of 0 switches it off.
// Destroying the timer stops it; a callback may destroy its own timer.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts counting the new interval afresh when enabled.
    virtual void setInterval(std::chrono::milliseconds interval) = 0;
    virtual std::chrono::milliseconds interval() const = 0;
    // Enabling starts counting afresh.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Enabled with a positive interval: it will fire.
    bool isRunning() const { return isEnabled() && interval().count() > 0; }
    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }
};

// "Now" and timers for every program and engine, so tests can run minutes of a session in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    // Local time, whole seconds.
    virtual QDateTime now() const = 0;
    // Time since an arbitrary start that no setting of the clock moves (the system's time since boot), for waits.
    virtual std::chrono::milliseconds steady() const = 0;
    // A repeating timer, enabled.
    virtual std::unique_ptr<Timer> every(std::chrono::milliseconds interval, std::function<void()> callback) = 0;
    // A timer that fires once and then stands disabled; enabling it again arms it once more.
    virtual std::unique_ptr<Timer> once(std::chrono::milliseconds interval, std::function<void()> callback) = 0;

    // The clock the engines and programs take "now" from: the system clock unless a test installed another.
    static Clock& current();
    // nullptr goes back to the system clock. The installed clock must outlive its use.
    static void setCurrent(Clock* clock);
};

// Installs a clock as the current one for a scope.
class CurrentClockScope {
public:
    explicit CurrentClockScope(Clock& clock);
    ~CurrentClockScope();
    CurrentClockScope(const CurrentClockScope&) = delete;
    CurrentClockScope& operator=(const CurrentClockScope&) = delete;

private:
    Clock* m_previous;
};

// QDateTime and QTimer. Timers need the creating thread's event loop.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds steady() const override;
    std::unique_ptr<Timer> every(std::chrono::milliseconds interval, std::function<void()> callback) override;
    std::unique_ptr<Timer> once(std::chrono::milliseconds interval, std::function<void()> callback) override;
};

// Cuts a time to whole seconds.
QDateTime wholeSeconds(const QDateTime& time);

} // namespace cafe
