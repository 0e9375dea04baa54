/*
 * Builds the demo cafe's database: a temporary folder, the cafe schema in it, then a fixed set of
 * rows. The rows go in within one transaction, in the order computers, customers with their
 * accounts, goods, and orders. That order matters, because orders name customers, computers and
 * goods by plain ID. Dates are fixed too, so the stored rows do not depend on the day of the run.
 */
#include "tools/screenshots/DemoCafe.h"

#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "schema/Schema.h"

#include <stdexcept>

namespace cafe::screenshots {

// The schema must exist before fill() inserts into it. If a step throws, the already built m_dir
// is still destroyed and takes its folder with it.
DemoCafe::DemoCafe()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder for the demo cafe");
    m_locator = m_dir.filePath(QStringLiteral("DemoCafe.db"));
    engine::Schema::createCafeDatabase(m_locator, engine::Schema::defaultCafeId, engine::Schema::defaultLongName());
    fill();
}

void DemoCafe::fill()
{
    Database db = Database::open(m_locator);
    // Declared after db, so it is destroyed before the connection it works on.
    Transaction tx(db);
    const QDateTime day(QDate(2026, 3, 14), QTime(9, 0));

    // The list shows each state: in use, out of order by the workstation's own word, switched off by the staff.
    const QList<QStringList> computers{{"PC01", "Intel Core i5", "3.2 GHz", "8 GB", "256 GB"},
                                       {"PC02", "Intel Core i5", "3.2 GHz", "8 GB", "256 GB"},
                                       {"PC03", "AMD Ryzen 5", "3.6 GHz", "16 GB", "512 GB", "out of order"},
                                       {"PC04", "AMD Ryzen 5", "3.6 GHz", "16 GB", "512 GB", "off"}};
    for (const QStringList& c : computers) {
        // PC01 and PC02 have no sixth entry, and value(5) then gives an empty string where c[5]
        // would be out of range. So PC01 is enabled and in order, PC03 is enabled but out of
        // order, and PC04 is only disabled.
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, Enabled, "
                               "SeatOutOfOrder) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {c[0], c[1], c[2], c[3], c[4], c.value(5) != QLatin1String("off"),
                    c.value(5) == QLatin1String("out of order")});
    }

    // Accounts of the two kinds a counter makes; the rate is the cafe's, per minute.
    struct Person {
        const char* first;
        const char* last;
        const char* user;
        const char* type;
        double amount;
    };
    const Person people[] = {{"Anna", "Maier", "amaier", "FLAT", 12.5},
                             {"Jonas", "Berger", "jberger", "DYNAMIC", 3.2},
                             {"Lea", "Hofmann", "lhofmann", "FLAT", 0.0},
                             {"Tim", "Schulz", "tschulz", "DYNAMIC", 25.0}};
    const double ratePerMinute = 0.05;
    qint64 userId = 0;
    for (const Person& p : people) {
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, DateCreated, DateLastModified) "
                               "VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(p.first), QString::fromUtf8(p.last), day, day});
        // The row just inserted has the highest ID, and inside this transaction no other
        // connection can add one in between. The account below needs this ID to belong to its
        // customer.
        userId = db.scalar(QStringLiteral("SELECT max(ID) FROM Tbl_Users")).toLongLong();
        // LastLogin is not among the columns, so it keeps the table's default. The accounts share
        // one password, stored as a hash.
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, PassWord, AccountType, AccountAmount, "
                               "CurrentRate, LoggedIn, Enabled, DateCreated, DateLastModified) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {userId, QString::fromUtf8(p.user), PasswordHash::hash(QStringLiteral("demo")),
                 QString::fromLatin1(p.type), p.amount, ratePerMinute, false, true, day, day});
    }

    const QList<std::pair<QString, double>> stock{{QStringLiteral("Cola 0,33 l"), 1.8},
                                                  {QStringLiteral("Kaffee"), 1.5},
                                                  {QStringLiteral("Druckseite"), 0.1}};
    // The order of insertion matters: the order lines below, and those in OrderShots.cpp, count on
    // Cola as 1, Kaffee as 2 and Druckseite as 3.
    for (const auto& [name, price] : stock)
        db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES (?, ?)"), {name, price});

    for (int i = 0; i < 3; ++i) {
        const double total = i == 2 ? 1.0 : 3.3;
        // Only the first order is done and paid, which leaves two open. They are placed half an
        // hour apart, at 9:00, 9:30 and 10:00.
        db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, "
                               "Done, Payed, DatePlaced) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {qint64(i + 1), qint64(i + 1), qint64(1), qint64(1), total, i == 0, i == 0, day.addSecs(1800 * i)});
        const qint64 orderId = db.scalar(QStringLiteral("SELECT max(ID) FROM Tbl_Orders")).toLongLong();
        // Price is for the whole line and not for one piece: ten pages at 0.1 give 1.0. No line
        // here may have quantity 2, because addOpenOrder takes that number as the sign that its
        // own order is already there.
        db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, ?, ?, ?)"),
                {orderId, qint64(i == 2 ? 3 : 1), qint64(i == 2 ? 10 : 1), i == 2 ? 1.0 : 1.8});
    }
    // An exception in any step above skips this line, so the rows are never committed in part.
    tx.commit();
}

} // namespace cafe::screenshots
