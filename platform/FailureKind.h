#pragma once

#include <QString>

namespace cafe {

// What went wrong, as a failure carries it across the layers, so that a message chooses its words from it rather
// than from the driver's text (which goes to the log only).
enum class FailureKind {
    Own,              // the engine's own failure: its text is the message
    DatabaseFault,    // the database refused a statement for a reason of its own
    NoDatabase,       // no database given, or its file does not exist (detail: the path)
    PathIsFolder,     // the path names a folder (detail: the path)
    NotADatabase,     // the file is no database or is damaged (detail: the path)
    CannotOpen,       // the database cannot be opened, read or written (detail: the path)
    NoConnection,     // the server refused the connection or cannot be reached (detail: why, in German)
    NoAnswer,         // the server did not answer in time; whether it ran the statement is unknown
    ConnectionLost,   // the connection broke or was closed
    Busy,             // another connection holds the database or its rows
    RefusedText,      // a text holds a character that cannot be stored (detail: its code)
    InvalidValue,     // a value out of range or of the wrong form
    CommitFailed,     // the transaction could not be committed; nothing of it was written
    WriteRefused,     // the database takes no writes here (read-only, rights)
    DiskFull,         // the disk of the database is full
    IoError,          // a read or write of the disk failed
    Conflict,         // a rule of the stored data (a unique name, a reference) refused the change
    NotACafeDatabase, // the database lacks the cafe's tables (detail: a missing table)
    OutdatedDatabase, // the cafe database was made by an older version
    CaseRules,        // a PostgreSQL database whose collation does not compare texts without regard to case
    Internal,         // a fault of the program itself
};

// The kind a database's own code tells: an SQLSTATE (always five characters) of PostgreSQL, or an SQLite result
// code (a number of at most four digits). `fallback` where the code tells nothing.
FailureKind failureKindOfCode(const QString& nativeCode, FailureKind fallback);

// A failure after which the write may have been stored all the same: the server's answer never came.
inline bool outcomeUnknown(FailureKind kind)
{
    return kind == FailureKind::NoAnswer || kind == FailureKind::ConnectionLost;
}

} // namespace cafe
