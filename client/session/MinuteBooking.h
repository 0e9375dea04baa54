#pragma once

#include "client/session/ClientSeams.h"
#include "client/session/LeftSessionClose.h"
#include "client/session/LocalConfig.h"
#include "client/session/MinutePhase.h"
#include "client/session/SessionState.h"
#include "common/Clock.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cafe {
class WorkstationDataAccess;
}

namespace cafe::client {

// The minute's booking of a customer's session with its warnings and labels, the seconds' countdown and the check
// whether the counter ended the session. It books on the session's values; the log-out and what ends the session
// are the session's, reached through the hooks.
class MinuteBooking {
public:
    using EngineCall = std::function<void(WorkstationDataAccess& engine, const QString& database)>;
    struct Hooks {
        std::function<bool()> running;    // a customer's session runs
        std::function<quint64()> serial;  // the running session's number
        // The session's log-out; `then` gets whether it landed. False when no session runs.
        std::function<bool(std::function<void(bool landed)>)> logOut;
        std::function<void(const QString&)> message;
        std::function<QString(const QString&)> builtInText;
        std::function<void(std::chrono::milliseconds, std::function<void()>)> after;
        std::function<void(EngineCall, std::function<void(std::exception_ptr)>)> engineCall;
        std::function<void()> minuteDone; // after each minute's booking and warnings
        std::function<QString()> computerName;
        std::function<void(const QString&)> sessionEnded; // why the session ended on a failure, told to the customer
    };
    using Unanswered = MinutePhase::Unanswered;

    static constexpr std::chrono::milliseconds accountingInterval{60000};
    static constexpr std::chrono::milliseconds secondsInterval{1000};
    static constexpr std::chrono::milliseconds sessionCheckInterval{5000};
    static constexpr std::chrono::milliseconds retryWait{3000};

    // `notes`: where a booking that carries call money is noted before its first try, as a log-out is.
    MinuteBooking(Clock& clock, SessionState& state, LocalConfig& local, ClientScreens& screens,
        ClientTelephone& telephone, LeftSessionClose& notes, Hooks hooks);
    ~MinuteBooking();
    MinuteBooking(const MinuteBooking&) = delete;
    MinuteBooking& operator=(const MinuteBooking&) = delete;

    // A session begins: its minutes count from now, its keys from the first.
    void start();
    void stop();
    bool accountingTimerRunning() const;
    bool secondsTimerRunning() const;

    void accountingTick();
    void secondsTick();
    void sessionCheckTick();
    // Asked for outside the timer's run, each is a run of its own: a tick waits for it. While a run is under way
    // nothing is booked (a fault) and `then` runs at once.
    void accountFlatStep(std::function<void()> then = {});
    void accountDynamicStep(std::function<void()> then = {});
    void updateAccount(double amount, bool retry = false, std::function<void()> then = {});
    int getRemainingMinutes();
    QString getRemainingTimeText();
    QString showRemainingTime();

    // What the log-out takes: it runs `step` once a booking on its way has answered, then takes the next key and
    // the booking left unanswered.
    void whenAnswered(std::function<void()> step);
    int nextKey() { return m_phase.nextKey(); }
    std::optional<Unanswered> takeUnanswered() { return m_phase.takeUnanswered(); }
    // Where the booking is; a forbidden move counts there as a fault.
    const MinutePhase& phase() const { return m_phase; }

    static TelephoneMode telephoneMode();

private:
    bool sameSession(quint64 serial) const { return m_hooks.running() && serial == m_hooks.serial(); }
    bool doLogout(std::function<void()> then);
    void message(const QString& key) { m_hooks.message(key); }
    double minutePrice();
    bool minuteDue() const;
    void bookDueMinutes();
    void accountingMinute(std::function<void()> done);
    void accountingTickRest();
    // A run of its own for a booking asked for outside the timer.
    void alone(std::function<void(std::function<void()>)> step, std::function<void()> then);
    void accountStep(double rate, bool dynamic, std::function<void()> then);
    void book(double amount, bool retry, std::function<void()> then);
    void bookMinute(double rate, bool dynamic, int attempt, quint64 serial, std::function<void()> then);
    void minuteBooked(double rate, bool dynamic, int attempt, quint64 serial, std::function<void()> then);
    LeftSessionClose::Owed noteOf(const Unanswered& booking) const;

    Clock& m_clock;
    SessionState& m_state;
    LocalConfig& m_local;
    ClientScreens& m_screens;
    ClientTelephone& m_phone;
    LeftSessionClose& m_notes;
    Hooks m_hooks;
    std::unique_ptr<Timer> m_accountingTimer;
    std::unique_ptr<Timer> m_secondsTimer;
    std::unique_ptr<Timer> m_sessionCheckTimer;
    MinutePhase m_phase;
    std::vector<std::function<void()>> m_afterBooking; // log-outs waiting for the answer of the booking on its way
    QDateTime m_bookedUntil; // the session's start plus the minutes booked so far
    QString m_timeRemainingText;
};

} // namespace cafe::client
