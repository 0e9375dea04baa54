/*
 * Gives the order tests their starting rows and their look-ups. The add helpers insert straight
 * into the tables, past the engine's operations, and return the new row's ID, which the next
 * helper takes as a foreign key: a stock item before its order line, an account before its
 * session. The reading helpers query the same database, so a test compares what an engine call
 * reported with what was stored. Failing calls go through a free function that turns the raised
 * error into a value.
 */
#pragma once

#include "common/RecordString.h"
#include "platform/EngineError.h"
#include "testsupport/engine/EngineFixture.h"

#include <functional>

namespace cafe::test {

// Rows of customers, computers, accounts, stock and orders for the order, stock and payment operations.
class OrdersTest : public EngineTest {
protected:
    qint64 addCustomer(const QString& first, const QString& last)
    {
        return insertRow("Tbl_Users", {{"FirstName", first}, {"LastName", last}});
    }
    qint64 addEmployee(const QString& first, const QString& last)
    {
        return insertRow("Tbl_Employees", {{"FirstName", first}, {"LastName", last}, {"SecurityLevel", 0}});
    }
    qint64 addComputer(const QString& name)
    {
        return insertRow("Tbl_Computer", {{"ComputerName", name}, {"Enabled", true}});
    }
    qint64 addAccount(qint64 userId, double amount)
    {
        return insertRow("Tbl_Accounts", {{"UserID", userId},
                                          {"UserName", QStringLiteral("acc%1").arg(++m_accounts)},
                                          {"RootCafe", "1"},
                                          {"AccountType", "DYNAMIC"},
                                          {"AccountAmount", amount},
                                          {"Enabled", true}});
    }
    // The customer logged in at the computer with its session open, as a workstation's login leaves it; returns the
    // computer-log row.
    qint64 openSession(qint64 userId, qint64 computerId)
    {
        // The amount of 10 is only a filling; the account is inserted without LoggedIn, which the
        // next statement sets.
        const qint64 account = addAccount(userId, 10);
        db().exec("UPDATE Tbl_Accounts SET LoggedIn = ? WHERE ID = ?", {true, account});
        // DateLoggedOut is left out; a test ends the session by writing it.
        return insertRow("Tbl_ComputerLog",
                         {{"ComputerID", computerId}, {"AccountID", account}, {"DateLoggedIn", fixedNow()}});
    }
    // A stock item with its warehouse row.
    qint64 addStock(const QString& name, double price, int quantity)
    {
        const qint64 id = insertRow("Tbl_Stocks", {{"StockName", name}, {"SinglePrice", price}, {"Description", ""}});
        addRow("Tbl_WareHouse", {{"StockID", id}, {"Quantity", quantity}, {"InputDate", "01.03.2026"}});
        return id;
    }
    // The total is 4.5 whatever lines are added later, so a test can tell an untouched order from
    // one whose total was written anew.
    qint64 addOrder(qint64 userId, qint64 computerId, bool done, bool payed, const QDateTime& placed = fixedNow())
    {
        return insertRow("Tbl_Orders", {{"UserID", userId},
                                        {"ComputerID", computerId},
                                        {"EmployeeID", 0},
                                        {"PaymentFormID", 0},
                                        {"TotalPrice", 4.5},
                                        {"Done", done},
                                        {"Payed", payed},
                                        {"DatePlaced", placed}});
    }
    // The price is the whole line's: 6 pieces at 1.5 are passed as 9.0. The order's TotalPrice is
    // not adjusted.
    qint64 addLine(qint64 orderId, qint64 stockId, int quantity, double price)
    {
        return insertRow("Tbl_OrderDetail",
                         {{"OrderID", orderId}, {"StockID", stockId}, {"Quantity", quantity}, {"Price", price}});
    }

    qint64 count(const QString& table, const QString& where = "1 = 1", const QVariantList& params = {})
    {
        // Table and condition are joined into the SQL text; values belong in `params`, in the
        // order of their question marks.
        return db().scalar("SELECT count(*) FROM " + table + " WHERE " + where, params).toLongLong();
    }
    QVariant valueOf(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    bool orderFlag(qint64 orderId, const QString& column)
    {
        return valueOf("SELECT " + column + " FROM Tbl_Orders WHERE ID = ?", {orderId}).toBool();
    }

    // A path where no database is.
    static QString missingDatabase() { return QStringLiteral("/nonexistent/folder/cafe.db"); }

    static QStringList fields(const QString& record) { return RecordString::split(record); }

private:
    // Numbers the account names acc1, acc2 and so on, so two accounts in one test differ.
    int m_accounts = 0;
};

// The EngineError that `call` raises; fails the test when it raises none.
inline EngineError errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EngineError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an EngineError: " << e.what();
        // ADD_FAILURE does not end the test, so the caller still needs a value to compare.
        return EngineError(-1, QString::fromUtf8(e.what()));
    }
    ADD_FAILURE() << "no error raised";
    return EngineError(0, QString());
}

} // namespace cafe::test
