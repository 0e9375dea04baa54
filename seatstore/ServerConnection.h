#pragma once

#include "platform/Database.h"
#include "platform/EngineError.h"

#include <QString>

#include <exception>

namespace cafe::KolmSeatStore {

// Every failure of the server or of the connection reaches the caller under this one number (what ADO
// reports for a failing command) with the server's own message; the engine's refusals keep theirs.
inline constexpr int ERR_SERVER = -2147217900;

// Statement timeouts of the server session, in milliseconds.
inline constexpr int StatementTimeoutMs = 10000;
inline constexpr int BookingTimeoutMs = 15000;

// The caller's connection string with what the workstation needs from every server session: a 10-second
// connection timeout, keepalives and a TCP user timeout so that a vanished server ends the call instead of
// hanging it, the statement timeout, and the session time zone of this computer so that LOCALTIMESTAMP is
// the server's clock in local wall-clock time. What the caller sets himself stays his: his keys are kept, and
// his server options follow ours, so his win.
// Raises ERR_SERVER when the text is no PostgreSQL connection string.
QString serverLocator(const QString& DatabaseName, int statementTimeoutMs = StatementTimeoutMs);

// The time zone of this computer at this moment as a POSIX zone the server understands ("HOST-01:00").
QString hostTimeZone();

// A new server session; raises ERR_SERVER when it cannot be opened.
Database openServer(const QString& DatabaseName, int statementTimeoutMs = StatementTimeoutMs);

// The error as the caller receives it: database failures under ERR_SERVER, the rest as the engine passes them.
EngineError toSeatError(const std::exception& error);

// Runs body() and hands every failure to the caller as toSeatError() makes it.
template <class F>
auto seatRun(F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const std::exception& e) {
        throw toSeatError(e);
    }
}

template <class F>
auto withServer(const QString& DatabaseName, int statementTimeoutMs, F&& body)
{
    return seatRun([&]() -> decltype(auto) {
        Database db = openServer(DatabaseName, statementTimeoutMs);
        return body(db);
    });
}

} // namespace cafe::KolmSeatStore
