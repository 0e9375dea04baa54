// The accounts list of the counter on 100,000 accounts: engine read and render per view, longest stall of the
// event loop during the render, peak memory, and a second render of the same view; then the list's batches: the
// log-out of 1,000 logged-in accounts and the deletion of 10,000 selected accounts, each with the re-read. Reads
// stand beside their anchor: one SELECT of the view's rows through the bare client library on a kept connection.
// Prints figures; run it on a release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modOperations.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/customers/AccountsWindow.h"
#include "admin/lists/AccountsRenderer.h"
#include "platform/Database.h"
#include "platform/print/QtTicketPrinter.h"

#include <QDateTime>

#include <map>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int regular = 70000;
constexpr int guests = 20000;
constexpr int freeAccounts = 10000;
constexpr int loggedIn = 10000;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    const QDateTime expired = QDateTime::currentDateTime().addDays(-10);
    const QDateTime later = QDateTime::currentDateTime().addDays(300);
    for (int i = 0; i < regular + guests; ++i) {
        const bool guest = i >= regular;
        const QString name = guest ? QStringLiteral("guest%1").arg(i) : QStringLiteral("kunde%1").arg(i);
        const qint64 userId = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES (?, ?)"),
            {guest ? name : QStringLiteral("Vorname%1").arg(i), guest ? name : QStringLiteral("Nachname%1").arg(i)});
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "AllowPhoneCalls, LoggedIn, LastComputer, LastLogin, DateExpiring, Enabled) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {userId, name, i % 3 ? QStringLiteral("DYNAMIC") : QStringLiteral("FLAT"), 0.5 * (i % 100), 0.05,
                i % 2 == 0, i < loggedIn, QStringLiteral("PC%1").arg(i % 40), expired, guest ? expired : later, true});
    }
    for (int i = 0; i < freeAccounts; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "AllowPhoneCalls, LoggedIn, Enabled) VALUES (0, ?, 'FLAT', 10, 0.05, ?, ?, ?)"),
            {QStringLiteral("frei%1").arg(i), false, false, true});
    // The cafe rate after a log-out is shared out over the computers.
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, Enabled) "
                           "VALUES ('PC01', '', '', '', '', ?)"),
        {true});
    tx.commit();
}

// A batch of the accounts list over the first `selected` rows of a view, then that view read and rendered again.
void batch(ListBench& bench, const QString& locator, QTextStream& out, const ListView& view, const char* name,
    int selected, void (admin::AccountsWindow::*action)())
{
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    ResultTable rs;
    view.read(*engine, locator, rs);
    view.render(rs, bench.services());
    admin::ListWindow& window = bench.windows().window(QString::fromLatin1(view.form));
    auto* accounts = new admin::AccountsWindow(window, bench.prompter(), bench.panels());
    window.list().setSelection(0, selected - 1);
    bench.startMeasure();
    QElapsedTimer t;
    t.start();
    (accounts->*action)();
    const double batchMs = t.nsecsElapsed() / 1e6;
    const qint64 stall = bench.stall();
    t.restart();
    view.read(*engine, locator, rs);
    const int after = rs.rowCount(); // the render takes the rows
    view.render(rs, bench.services());
    QCoreApplication::processEvents();
    const double rereadMs = t.nsecsElapsed() / 1e6;
    Bare bare(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);
    const double bareMs = anchorMs(bare, view.bare, 1);
    out << tableLine({QString::fromLatin1(name), QString::number(selected), QString::number(after),
                         QString::number(batchMs, 'f', 1), QString::number(rereadMs, 'f', 1),
                         QString::number(bareMs, 'f', 1), QString::number(std::max(stall, bench.stall())),
                         QString::number(peakKilobytes() / 1024.0, 'f', 0)},
        {14, 7, 7, 9, 10, 9, 9, 8});
    out.flush();
}

void batches(ListBench& bench, const QString& locator, QTextStream& out, const ListView& all, const ListView& loggedIn)
{
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    admin::test::RecordingDialogs dialogs;
    admin::test::FakeFillers fillers;
    QtTicketPrinter printer;
    admin::OperationServices services{bench.prompter(), dialogs, fillers, bench.progress(), bench.panels(), printer,
        [] { QCoreApplication::processEvents(); }};
    admin::modOperations::setServices(&services);
    // The cafe rate that a log-out recomputes.
    ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))
        ->setRateAs(0, locator, 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
    out << tableLine({"batch", "rows", "after", "batch ms", "reread ms", "bare ms", "stall ms", "peak MB"},
        {14, 7, 7, 9, 10, 9, 9, 8});
    batch(bench, locator, out, loggedIn, "logout", 1000, &admin::AccountsWindow::Logout);
    batch(bench, locator, out, all, "delete", 10000, &admin::AccountsWindow::deleteEntry);
    admin::modOperations::setServices(nullptr);
}

void run(const QString& locator, QTextStream& out)
{
    ListBench bench;
    // The anchors: each view's rows as a person selects them.
    const std::string columns = "SELECT " + anchors::accountColumns;
    const std::string owner = columns + ", u.LastName, u.FirstName FROM Tbl_Accounts a ";
    const std::string dayAgo = QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    const std::map<int, BareQuery> anchor{
        {0, anchors::accounts()},
        {1, {columns + " FROM Tbl_Accounts a WHERE a.UserID NOT IN (SELECT ID FROM Tbl_Users) ORDER BY a.ID", {}}},
        {3, {owner + "LEFT JOIN Tbl_Users u ON u.ID = a.UserID WHERE a.LoggedIn = TRUE "
                     "ORDER BY a.UserName, a.LastComputer, a.ID", {}}},
        {4, {owner + "JOIN Tbl_Users u ON u.ID = a.UserID AND u.FirstName = a.UserName AND u.LastName = a.UserName "
                     "WHERE a.DateExpiring < ? ORDER BY u.LastName, a.ID", {dayAgo}}},
    };
    auto view = [&](const char* name, int mode) {
        return ListView{name, "frmAccounts",
            [mode](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getAccounts(db, 0, rs, mode, mode == 3); },
            [](ResultTable& rs, admin::RenderServices& s) { admin::renderAccounts(rs, s); }, anchor.at(mode)};
    };
    measureTwice(bench, locator, {view("all", 0), view("free", 1), view("expired guests", 4), view("logged-in", 3)}, out);
    batches(bench, locator, out, view("all", 0), view("logged-in", 3));
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv, QStringLiteral("%1 accounts").arg(regular + guests + freeAccounts), fill, run);
}
