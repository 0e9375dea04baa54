// The counter's orders and payments lists on 50,000 orders with 150,000 lines and 50,000 payments: engine read
// and render of "Alle Bestellungen" and of the last 50,000 account payments, the longest stall of the event loop
// during the render, and peak memory, on SQLite and PostgreSQL. Prints figures; run it on a release build
// (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "platform/Database.h"

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int orders = 50000;
constexpr int linesPerOrder = 3;
constexpr int payments = 50000;
constexpr int customers = 1000;
constexpr int computers = 40;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    const QDateTime start(QDate(2004, 1, 1), QTime(8, 0));
    const qint64 employee = db.insert(
        QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Anna', 'Kasse', 0)"));
    for (int i = 0; i < customers; ++i) {
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES (?, ?)"),
            {QStringLiteral("Vorname%1").arg(i), QStringLiteral("Nachname%1").arg(i)});
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "Enabled) VALUES (?, ?, 'FLAT', 10, 0.05, ?)"),
            {qint64(i + 1), QStringLiteral("kunde%1").arg(i), true});
    }
    for (int i = 0; i < computers; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"),
            {QStringLiteral("PC%1").arg(i + 1, 2, 10, QLatin1Char('0')), true});
    for (int i = 0; i < 20; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES (?, ?)"),
            {QStringLiteral("Ware %1").arg(i), 0.5 + i * 0.25});
    for (int i = 0; i < orders; ++i) {
        // Every tenth order was typed at the counter: no customer, no computer.
        const bool counter = i % 10 == 0;
        const qint64 order = db.insert(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, "
                                                      "PaymentFormID, TotalPrice, Done, Payed, DatePlaced) "
                                                      "VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
            {counter ? qint64(0) : qint64(i % customers + 1), counter ? qint64(0) : qint64(i % computers + 1),
                employee, 1.5 * (i % 7 + 1), i % 3 == 0, i % 3 == 0, start.addSecs(60 * i)});
        for (int l = 0; l < linesPerOrder; ++l)
            db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) VALUES (?, ?, ?, ?)"),
                {order, qint64((i + l) % 20 + 1), qint64(l + 1), 0.5 * (l + 1)});
    }
    for (int i = 0; i < payments; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, "
                               "OrderID, AccountID) VALUES (?, ?, 1, ?, ?, 0, ?)"),
            {qint64(i % customers + 1), employee, 5.0 + i % 20, start.addSecs(30 * i), qint64(i % customers + 1)});
    tx.commit();
}

const QList<int> widths{16, 7, 9, 10, 9, 8};

QString row(const char* name, int rows, double readMs, double renderMs, qint64 stall)
{
    return tableLine({QString::fromLatin1(name), QString::number(rows), QString::number(readMs, 'f', 1),
                         QString::number(renderMs, 'f', 1), QString::number(stall),
                         QString::number(peakKilobytes() / 1024.0, 'f', 0)},
        widths);
}

void run(const QString& locator, QTextStream& out)
{
    out << tableLine({"list", "rows", "read ms", "render ms", "stall ms", "peak MB"}, widths);
    ListBench bench(QStringLiteral("frmOrders"));
    BenchScreen screen(bench.windows());
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));

    {
        ResultTable rs;
        QElapsedTimer t;
        t.start();
        engine->getAllOrders(locator, 0, rs);
        const double readMs = t.nsecsElapsed() / 1e6;
        bench.windows().window(QStringLiteral("frmOrders")).setCaption(QStringLiteral("Alle Bestellungen"));
        bench.startMeasure();
        t.restart();
        admin::renderOrders(rs, bench.services());
        QCoreApplication::processEvents(); // the first paint of the filled list
        const double renderMs = t.nsecsElapsed() / 1e6;
        out << row("Alle Bestellungen", rs.rowCount(), readMs, renderMs, bench.stall());
        out << "  progress steps: " << bench.steps() << "\n";
    }
    {
        QElapsedTimer t;
        t.start();
        const QStringList list = engine->getLastAccountPayments(locator, 0, payments);
        const double readMs = t.nsecsElapsed() / 1e6;
        bench.windows().window(QStringLiteral("frmPayments")).setCaption(QStringLiteral("Letzte Account Buchungen"));
        bench.startMeasure();
        t.restart();
        admin::renderPayments(list, bench.services(), screen);
        const double renderMs = t.nsecsElapsed() / 1e6;
        out << row("Zahlungen", int(list.size()), readMs, renderMs, bench.stall());
        // The same loop without the step at each row, to show what the step costs.
        int steps = 0;
        admin::RenderServices quiet = bench.services();
        quiet.processEvents = [&] { ++steps; };
        bench.windows().window(QStringLiteral("frmPayments")).setCaption(QStringLiteral("Letzte Account Buchungen"));
        t.restart();
        admin::renderPayments(list, quiet, screen);
        out << "  the same without processing events at each row: " << QString::number(t.nsecsElapsed() / 1e6, 'f', 1)
            << " ms (" << steps << " steps)\n";
    }
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv,
        QStringLiteral("%1 orders, %2 lines and %3 payments").arg(orders).arg(orders * linesPerOrder).arg(payments),
        fill, run);
}
