#pragma once

#include "client/session/ClientSeams.h"
#include "client/session/LeftSessionClose.h"
#include "client/session/LocalConfig.h"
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
    // A booking whose answer did not come: it may have been made. Its retry carries its key and the call money it
    // took, so that the database books neither twice.
    struct Unanswered {
        int key = 0;
        double callCost = 0;
        EngineFailure failure = EngineFailure::None; // what its try met
    };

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
    void accountFlatStep(std::function<void()> then = {});
    void accountDynamicStep(std::function<void()> then = {});
    void updateAccount(double amount, bool retry = false, std::function<void()> then = {});
    int getRemainingMinutes();
    QString getRemainingTimeText();
    QString showRemainingTime();

    // What the log-out takes: it runs `step` once a booking on its way has answered, then takes the next key and
    // the booking left unanswered.
    void whenAnswered(std::function<void()> step);
    int nextKey() { return ++m_bookingKey; }
    std::optional<Unanswered> takeUnanswered() { return std::exchange(m_unanswered, std::nullopt); }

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
    void accountStep(double rate, bool dynamic, std::function<void()> then);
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
    bool m_tickRunning = false;
    bool m_checkRunning = false;   // the session check's call is on its way
    bool m_bookingRunning = false; // a minute's booking is on its way: a log-out takes what it left
    std::vector<std::function<void()>> m_afterBooking;
    QDateTime m_bookedUntil; // the session's start plus the minutes booked so far
    int m_bookingKey = 0;    // the key of the session's last booking; each new booking takes the next
    std::optional<Unanswered> m_unanswered;
    QString m_timeRemainingText;
};

} // namespace cafe::client
