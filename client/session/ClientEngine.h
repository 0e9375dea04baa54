#pragma once

#include "client/session/SessionState.h"
#include "platform/ResultTable.h"
#include "platform/WorkstationDataAccess.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace cafe::client {

// The client's engine wrappers: each creates its own engine object by the current setting, makes its call with
// the client's database argument, releases the object and answers what it has when the call fails. No error leaves
// a wrapper.
class ClientEngine {
public:
    static constexpr const char* DataEngineProgId = "KolmDataEngine.ClsDataAccess";
    static constexpr const char* SeatStoreProgId = "KolmSeatStore.ClsDataAccess";

    explicit ClientEngine(SessionState& state) : m_state(state) {}

    // The identifier General/UseSQLServer names at this moment.
    static QString progId();
    // A new engine object; raises EngineError when it cannot be created.
    static std::unique_ptr<WorkstationDataAccess> createEngine();
    // Ends what a killed client of this computer left open in the database, as a logout at its last booking, after
    // booking what a kept log-out of it still owes. False, with the failure's text for the log, when the database did
    // not take it.
    static bool closeLeftSessions(const QString& computerName, QString* error = nullptr);
    // Tells the counter whether this computer is in order, under `by`'s own word (never the staff's switch): false,
    // with the failure's text for the log, when the database did not take it.
    static bool setComputerInOrder(
        const QString& computerName, bool inOrder, OutOfOrderBy by, QString* error = nullptr);
    // A failure of the database (not answering, a statement or transaction that failed), not a refusal of the engine:
    // what it did not take may be tried again.
    static bool isDatabaseFailure(const std::exception& error);
    // Another connection held the data past the lock wait: nothing was done, and a try in a moment may work.
    static bool isLockWait(const std::exception& error);
    // What a failed call met, as the customer is told it: None when there was no failure; a failure that is no
    // engine's or database's (a fault of the client itself) is Other.
    static EngineFailure failureOf(const std::exception_ptr& failure);
    // The message key that tells the customer his session ended on a failure of this kind.
    static QString sessionEndedKey(EngineFailure kind);
    // An engine text fit for the screen or the log: the database setting never appears in it.
    QString shownText(const QString& text) const;
    // A failure as a person at the workstation is told it, in the cafe's language (German) alone, as the counter
    // tells it: `whatFailed` (a German sentence, or empty), then the cause its kind names, or an engine's own
    // refusal as it stands; a lock wait in the customer's language, as his other messages, since it is his to try
    // again. The driver's whole text goes to the log.
    QString failureText(const std::exception& error, const QString& whatFailed = {}) const;
    // The whole of a failure, for the log.
    QString loggedText(const std::exception& error) const;

    double engineGetCurrentRate();

private:
    SessionState& m_state;
};

} // namespace cafe::client
