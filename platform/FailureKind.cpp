/*
 * Translates a database's native error code into the FailureKind by which a message is later
 * chosen. failureKindOfCode() tells the two families of codes apart by length and hands the code
 * to the PostgreSQL or the SQLite helper. A code that its helper does not list comes back as the
 * caller's fallback. No state is kept.
 */
#include "platform/FailureKind.h"

#include <sqlite3.h>

namespace cafe {

namespace {

FailureKind ofSqlState(const QString& state, FailureKind fallback)
{
    const QStringView c(state);
    // Class 08 is matched by prefix, so 08001 and 08006 both land here. The 57P codes are named
    // singly because 57014 shares their class but has its own kind.
    if (c.startsWith(u"08") || c == u"57P01" || c == u"57P02" || c == u"57P03")
        return FailureKind::ConnectionLost;
    if (c == u"57014")
        return FailureKind::NoAnswer; // cancelled after the answer wait
    if (c == u"40001" || c == u"40P01" || c == u"55P03" || c == u"55006")
        return FailureKind::Busy;
    if (c == u"25006" || c == u"42501")
        return FailureKind::WriteRefused;
    if (c == u"53100")
        return FailureKind::DiskFull;
    if (c == u"58030")
        return FailureKind::IoError;
    if (c == u"XX001" || c == u"XX002")
        return FailureKind::NotADatabase;
    if (c == u"42P01")
        return FailureKind::NotACafeDatabase;
    if (c.startsWith(u"23"))
        return FailureKind::Conflict;
    if (c.startsWith(u"22"))
        return FailureKind::InvalidValue;
    return fallback;
}

FailureKind ofSqliteCode(int code, FailureKind fallback)
{
    // The low byte is SQLite's primary code; extended codes add detail above it. A unique
    // violation, 2067, gives 19, SQLITE_CONSTRAINT, and so Conflict.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return FailureKind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return FailureKind::WriteRefused;
    case SQLITE_FULL:
        return FailureKind::DiskFull;
    case SQLITE_IOERR:
        return FailureKind::IoError;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FailureKind::NotADatabase;
    case SQLITE_CANTOPEN:
        return FailureKind::CannotOpen;
    case SQLITE_CONSTRAINT:
        return FailureKind::Conflict;
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return FailureKind::InvalidValue;
    default:
        return fallback;
    }
}

} // namespace

FailureKind failureKindOfCode(const QString& nativeCode, FailureKind fallback)
{
    // The length is tested before toInt() because 23505 is a number too: its low byte, 209, would
    // end at the fallback instead of Conflict.
    if (nativeCode.size() == 5)
        return ofSqlState(nativeCode, fallback);
    bool number = false;
    const int code = nativeCode.toInt(&number);
    return number ? ofSqliteCode(code, fallback) : fallback;
}

} // namespace cafe
