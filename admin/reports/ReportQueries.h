#pragma once

#include "platform/Database.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cafe::admin::reports {

// The two limits of a date report; both are included.
struct Period {
    QDateTime start;
    QDateTime end;
};

// The four texts of the call report dialog, as typed.
struct CallFilters {
    QString computer;
    QString ip;
    QString user;
    QString number;
};

// A report's read: a read-only connection to the cafe database, so that bookings go on meanwhile, in one read
// transaction, so that every statement sees the same moment. On PostgreSQL a report whose rows come from one
// statement, which sees one moment by itself, reads without: the begin and end would be two more round trips, each
// waiting for its turn at a busy server. PostgreSQL reads it with its one server process.
class ReportRead {
public:
    enum class Statements { One, Several };
    explicit ReportRead(const QString& locator, Statements statements = Statements::Several);
    ReportRead(const ReportRead&) = delete;
    ReportRead& operator=(const ReportRead&) = delete;

    Database& db() { return m_db; }
    void end()
    {
        if (m_transaction)
            m_transaction->end();
    }

private:
    Database m_db;
    std::optional<ReadTransaction> m_transaction;
};

// The rows of each stored query of the counter's reports, by the query's name, with the columns the reports
// show. One text for both backends (but the cafe load's own on SQLite), every value bound; nothing is written.
// Day and hour columns come as QDate and QDateTime, sums as numbers. Where a query reads the names of an employee
// and of a customer, they are EmployeeFirstName, EmployeeLastName, UserFirstName, UserLastName. No query reads a
// password.
namespace queries {

ResultTable QRY_RPT_IPLogList(Database& db, const Period& period, const CallFilters& filters);
ResultTable QRY_RPT_TurnoverEmployee_Detail_Orders(Database& db, const Period& period, int employeeId);
ResultTable QRY_RPT_TurnoverUser_Detail_Orders(Database& db, const Period& period, int userId);
ResultTable QRY_RPT_TurnoverEmployee_Detail_Accounts(Database& db, const Period& period, int employeeId);
ResultTable QRY_RPT_TurnoverEmployee_Total_Orders(Database& db, const Period& period, int employeeId);
ResultTable QRY_RPT_TurnoverUser_Total_Orders(Database& db, const Period& period, int userId);
ResultTable QRY_RPT_TurnoverUser_Total_Accounts(Database& db, const Period& period, int userId);
ResultTable QRY_RPT_TotalTurnOverUser(Database& db, const Period& period, int userId);
ResultTable QRY_Stock_Orders_User(Database& db, const Period& period, int userId);
ResultTable QRY_RPT_TotalTurnOverEmployee(Database& db, const Period& period, int employeeId);
ResultTable QRY_Stock_Orders_Employee(Database& db, const Period& period, int employeeId);
ResultTable QRY_RPT_TurnoverEmployee_Total_Accounts(Database& db, const Period& period, int employeeId);
ResultTable QRY_RPT_TotalTurnover(Database& db, const Period& period);
ResultTable QRY_Stock_Orders(Database& db, const Period& period);
ResultTable QRY_RPT_ComputerLog(Database& db, const Period& period, int computerId);
ResultTable QRY_RPT_ComputerLog_BY_User(Database& db, const Period& period, int userId);
ResultTable QRY_RPT_Cafe_Load(Database& db, const Period& period);
ResultTable QRY_RPT_SingleUserInformation(Database& db, int userId);
// QRY_RPT_OrderInvoice for one payment, or for the payments of one order.
ResultTable QRY_RPT_OrderInvoice_ByPayment(Database& db, int paymentId);
ResultTable QRY_RPT_OrderInvoice_ByOrder(Database& db, int orderId);
ResultTable QRY_RPT_AccountInvoice(Database& db, int paymentId);
// The record sources of the two reports without a stored query: every customer, and the stock list as the
// engine's getStocks reads it.
ResultTable allUsers(Database& db);
ResultTable wareHouse(Database& db);

// A call filter as a LIKE pattern with "\" as escape: the text is a prefix, "*" stands for any characters and
// "?" for one, every other character for itself.
QString callFilterPattern(const QString& typed);

} // namespace queries

} // namespace cafe::admin::reports
