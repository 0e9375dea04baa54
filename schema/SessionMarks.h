#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVariantList>

namespace cafe::engine {

// While a session is open, its account holds its last booked minute and booking key (SessionLastBooked,
// SessionBookingKey) for its computer-log row (SessionLogID), so that a minute's booking writes the account's row
// alone. These write them onto the row.

// The account's mark `column` of the session whose Tbl_ComputerLog row a statement writes; NULL when the account
// does not hold that session.
QString accountSessionMark(const char* column);

// An UPDATE of Tbl_ComputerLog that writes the account's marks onto the rows its condition, which follows, selects;
// the rows stay open.
const QString& keepSessionMarksOnRows();

// Before the accounts `accountWhere` selects (SQL on Tbl_Accounts, `values` bound) are deleted, or stop holding
// their session otherwise than by its close: the rows of their open sessions take the marks, so that the close of
// what they left ends where they were booked. The accounts are locked first on PostgreSQL, so that a booking of theirs
// lands before or finds them gone.
void keepSessionMarksOfAccounts(Database& db, const QString& accountWhere, const QVariantList& values);
// The same for accounts whose rows this transaction has written or locked already: a second lock of a row it holds
// is a round trip for nothing.
void keepSessionMarksOfLockedAccounts(Database& db, const QString& accountWhere, const QVariantList& values);

} // namespace cafe::engine
