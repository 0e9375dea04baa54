#pragma once

#include "client/session/EngineCalls.h"
#include "client/session/KeptPhase.h"
#include "client/session/LeftSessionClose.h"
#include "client/session/SessionState.h"
#include "common/Clock.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cafe::client {

// The writes this computer owes the cafe database until they land, each under the key it first had, flushed in
// order: what its log-outs still book together with the close of what it left open, then its word to the counter
// whether it is out of order. One retry loop serves them all, each wait twice the one before; the session's own
// retry of a desktop not put back rides on the same loop.
class KeptWrites {
public:
    struct Where {
        Clock& clock;
        std::function<EngineCalls&()> calls;
        std::function<QString()> database;
        std::function<QString()> computer;
        // Runs a step after a wait, on the session's clock.
        std::function<void(std::chrono::milliseconds, std::function<void()>)> after;
    };
    // A customer's log-out with what it books, and what came back from its tries.
    struct LogOut {
        qint32 accountID = 0;
        qint32 computerID = 0;
        qint32 sessionRow = 0;
        double cost = 0; // the call money not yet in the account
        int key = 0;     // the key of the log-out's own booking
        // A minute's booking whose answer was lost: its key and the call money it took, booked first.
        std::optional<LeftSessionClose::Owed> unanswered;
        bool landed = false;
        EngineFailure failure = EngineFailure::None; // what the last try that did not land met
        double balance = 0; // the account's balance after a log-out that landed
        bool cafeRateFailed = false;
        std::optional<QStringList> screenSaverSites; // as read after the log-out; none when it could not be read
    };
    static constexpr std::chrono::milliseconds firstWait{5000};
    static constexpr std::chrono::milliseconds longestWait{60000};

    explicit KeptWrites(Where where);
    ~KeptWrites();
    KeptWrites(const KeptWrites&) = delete;
    KeptWrites& operator=(const KeptWrites&) = delete;

    // What is owed to the database and kept across a restart: the notes of log-outs, and the close.
    LeftSessionClose& left() { return m_left; }

    // Books what is owed and ends what this computer left open, unless `mayClose` is false (a session runs, or a
    // log-out is on its way with the money it books); `done` gets true when nothing is left open, and what the
    // close's write met when it failed. One close at a time; who asks meanwhile learns how that one ended.
    using Closed = std::function<void(bool closed, EngineFailure failure)>;
    void close(bool mayClose, Closed done);

    // The client's own word at the counter that the computer is out of order (true) or no longer (false). The words
    // go out in the order asked; the note kept across a restart says the word may stand. A word that did not land is
    // said again by the next flush.
    void tellCounter(bool outOfOrder);

    // Notes the log-out before its first try, so that a client killed while it waits leaves it on record, then tries
    // it, and once more after `again` when it did not land (`waitFirst`: the first try waits too). Its note goes once
    // it landed; one that did not land stays kept for the close of what is left. `done` gets it with its answers.
    // `missed` runs when a try did not land and another follows.
    void logOut(std::shared_ptr<LogOut> logOut, bool waitFirst, std::chrono::milliseconds again,
        std::function<void()> missed, std::function<void(const LogOut&)> done);

    // Runs `tryAgain` after the loop's next wait, unless a try is already due; each wait twice the one before.
    void retryLater();
    // The loop from its first wait: a try due later is brought forward.
    void retryFromFirst();
    bool retryDue() const;
    // What the loop runs; by default flush().
    void setTryAgain(std::function<void()> tryAgain) { m_tryAgain = std::move(tryAgain); }
    // Writes what is kept, in order; a write that does not land keeps the loop going.
    void flush(bool mayClose);
    // Where the close and the word are; a forbidden move counts there as a fault.
    const KeptPhase& phase() const { return m_phase; }

private:
    void tryLogOut(const std::shared_ptr<LogOut>& logOut, std::vector<LeftSessionClose::Owed> noted, int tries,
        std::chrono::milliseconds again, std::function<void()> missed, std::function<void(const LogOut&)> done);
    // Away from the session's thread: touches only the log-out.
    static void logOutCalls(LogOut& logOut, const QString& database);

    // Whether this client took the computer out of use, and its note of that in the client's settings.
    bool outOfOrderTold();
    void noteOutOfOrderTold(bool told);

    Where m_where;
    LeftSessionClose m_left;
    KeptPhase m_phase;
    std::vector<Closed> m_closeWaiters; // who waits for the close under way
    std::unique_ptr<Timer> m_retry;
    std::chrono::milliseconds m_wait = firstWait;
    std::function<void()> m_tryAgain;
};

} // namespace cafe::client
