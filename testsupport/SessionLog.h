#pragma once

#include <QString>

namespace cafe::test {

// The computer log as a report of the sessions reads it, with each session's last booked minute and key wherever the
// engine keeps them: on the account while the session is open there, on the row once it is closed. Stands in a FROM
// clause for Tbl_ComputerLog, with its columns.
inline QString sessionLog()
{
    return QStringLiteral(
        "(SELECT l.ID, l.ComputerID, l.AccountID, l.DateLoggedIn, l.DateLoggedOut, "
        "COALESCE(a.SessionLastBooked, l.DateLastBooked) AS DateLastBooked, "
        "COALESCE(a.SessionBookingKey, l.LastBookingKey) AS LastBookingKey FROM Tbl_ComputerLog l "
        "LEFT JOIN Tbl_Accounts a ON a.ID = l.AccountID AND a.SessionLogID = l.ID) AS SessionLog");
}

} // namespace cafe::test
