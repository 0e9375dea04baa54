// The counter's customers list and computer-usage log on 100,000 rows each: engine read and render, longest
// stall of the event loop during the render, peak memory, and a second render of the same view. Prints figures;
// run it on a release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/lists/GeneralLogRenderer.h"
#include "admin/lists/UsersRenderer.h"
#include "platform/Database.h"

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int customers = 100000;
constexpr int logRows = 100000;
constexpr int computers = 40;
constexpr int sessionAccounts = 1000;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    const QDateTime day(QDate(2026, 3, 14), QTime(8, 0));
    for (int i = 0; i < computers; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Enabled) VALUES (?, ?, ?)"),
            {QStringLiteral("PC%1").arg(i + 1), QStringLiteral("x86"), true});
    for (int i = 0; i < customers; ++i) {
        const qint64 userId = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, BirthDate, Gender, "
                                                       "Street, Zip, City, Country, PhoneNumber, EmailAddress) "
                                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Vorname%1").arg(i), QStringLiteral("Nachname%1").arg(i), QStringLiteral("01.02.1980"),
                i % 2 ? QStringLiteral("männlich") : QStringLiteral("weiblich"), QStringLiteral("Hauptstr. %1").arg(i % 200),
                QStringLiteral("%1").arg(10000 + i % 900), QStringLiteral("Berlin"), QStringLiteral("Deutschland"),
                QStringLiteral("030 %1").arg(i), QStringLiteral("kunde%1@example.org").arg(i)});
        if (i < sessionAccounts)
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, Enabled) "
                                   "VALUES (?, ?, 'DYNAMIC', 10, ?)"),
                {userId, QStringLiteral("kunde%1").arg(i), true});
    }
    for (int i = 0; i < logRows; ++i) {
        const QDateTime in = day.addSecs(-60 * i);
        db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) "
                               "VALUES (?, ?, ?, ?)"),
            {qint64(i % computers + 1), qint64(i % sessionAccounts + 1), in, in.addSecs(45 * 60)});
    }
    tx.commit();
}

void run(const QString& locator, QTextStream& out)
{
    ListBench bench;
    measureTwice(bench, locator,
        {{"customers", "frmUsers",
             [](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getUsers(db, 0, rs); },
             [](ResultTable& rs, admin::RenderServices& s) { admin::renderUsers(rs, s); }},
            {"computer log", "frmGeneralLog",
                [](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getComputerLog(db, 0, rs); },
                [](ResultTable& rs, admin::RenderServices& s) {
                    admin::renderGeneralLog(rs, admin::computerLogView(), s);
                }}},
        out);
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv,
        QStringLiteral("%1 customers and %2 log rows").arg(customers).arg(logRows), fill, run);
}
