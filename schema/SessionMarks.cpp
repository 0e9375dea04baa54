/*
 * Builds and runs the SQL that copies an open session's last booked minute and booking key from
 * its account onto its computer-log row. One correlated subquery serves both marks, and the UPDATE
 * is built around it. Both functions that run it end in the same statement; one merely locks the
 * accounts beforehand on PostgreSQL.
 */
#include "schema/SessionMarks.h"

namespace cafe::engine {

QString accountSessionMark(const char* column)
{
    return QStringLiteral("(SELECT a.%1 FROM Tbl_Accounts a WHERE a.ID = Tbl_ComputerLog.AccountID AND "
                          "a.SessionLogID = Tbl_ComputerLog.ID)")
        .arg(QLatin1String(column));
}

const QString& keepSessionMarksOnRows()
{
    // COALESCE keeps the row's own value where the account's mark is NULL, so an account that does
    // not hold the session blanks nothing.
    static const QString keep = QStringLiteral("UPDATE Tbl_ComputerLog SET DateLastBooked = COALESCE(%1, "
                                               "DateLastBooked), LastBookingKey = COALESCE(%2, LastBookingKey) WHERE ")
                                    .arg(accountSessionMark("SessionLastBooked"), accountSessionMark("SessionBookingKey"));
    return keep;
}

void keepSessionMarksOfAccounts(Database& db, const QString& accountWhere, const QVariantList& values)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        db.query(QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE ") + accountWhere + QStringLiteral(" FOR UPDATE"),
            values);
    keepSessionMarksOfLockedAccounts(db, accountWhere, values);
}

void keepSessionMarksOfLockedAccounts(Database& db, const QString& accountWhere, const QVariantList& values)
{
    // Rows with a DateLoggedOut are left out, so a closed session keeps the marks it has.
    db.exec(keepSessionMarksOnRows()
            + QStringLiteral("DateLoggedOut IS NULL AND ID IN (SELECT SessionLogID FROM Tbl_Accounts WHERE %1)")
                  .arg(accountWhere),
        values);
}

} // namespace cafe::engine
