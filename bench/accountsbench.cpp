// The accounts list of the counter on 100,000 accounts: engine read and render per view, longest stall of the
// event loop during the render, peak memory, and a second render of the same view; then the list's batches: the
// log-out and the deletion of 10,000 selected accounts. Reads stand beside their anchor: one SELECT of the view's rows
// through the bare client library on a kept connection; a batch beside one bare set statement over as many IDs plus
// the list's re-read.
// Prints figures; run it on a release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/customers/AccountsWindow.h"
#include "admin/lists/AccountsRenderer.h"
#include "platform/Database.h"

#include <QDateTime>

#include <map>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int regular = 70000;
constexpr int guests = 20000;
constexpr int freeAccounts = 10000;
constexpr int loggedIn = 10000;
// The rows a batch selects.
constexpr int selectedRows = 10000;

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

// A batch of the accounts list over the first `selected` rows of a view as the user waits for it (the log-out reads
// the list again, the delete takes the rows out of it), against its anchor: the bare set statement over as many IDs
// of the rows that follow in the list, plus the list's re-read as the counter reads and renders the view.
void batch(ListBench& bench, const QString& locator, QTextStream& out, const ListView& view, const char* name,
    int selected, void (admin::AccountsWindow::*action)(), const std::string& setHead, bool readsAgain)
{
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    ResultTable rs;
    view.read(*engine, locator, rs);
    view.render(rs, bench.services());
    admin::ListWindow& window = bench.windows().window(QString::fromLatin1(view.form));
    Bare bare(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);
    const double setMs = bareSetMs(bare, setHead, listIds(window.list(), selected, selected));
    QElapsedTimer t;
    t.start();
    view.read(*engine, locator, rs);
    view.render(rs, bench.services());
    QCoreApplication::processEvents();
    const double rereadMs = msSince(t);
    auto* accounts = new admin::AccountsWindow(window, bench.prompter(), bench.panels());
    window.list().setSelection(0, selected - 1);
    bench.startMeasure();
    t.restart();
    (accounts->*action)();
    QCoreApplication::processEvents();
    // The counter's own stall: the re-read below is the benchmark's, on this thread.
    const qint64 stall = bench.stall();
    if (readsAgain) {
        // The window reads its view again through the counter's menus, which the benchmark's list has not: the same
        // read and render, here.
        view.read(*engine, locator, rs);
        view.render(rs, bench.services());
        QCoreApplication::processEvents();
    }
    const double batchMs = msSince(t);
    const double anchor = setMs + rereadMs;
    out << tableLine({QString::fromLatin1(name), QString::number(selected), QString::number(window.list().writtenRows()),
                         QString::number(batchMs, 'f', 1), QString::number(setMs, 'f', 1),
                         QString::number(rereadMs, 'f', 1), QString::number(anchor > 0 ? batchMs / anchor : 0, 'f', 2),
                         QString::number(stall), QString::number(peakKilobytes() / 1024.0, 'f', 0)},
        {14, 7, 7, 9, 8, 10, 7, 9, 8});
    out.flush();
}

void batches(ListBench& bench, const QString& locator, QTextStream& out, const ListView& all)
{
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    InstalledOperations operations(bench);
    // The cafe rate that a log-out recomputes.
    ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))
        ->setRateAs(0, locator, 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
    const std::string logout = "UPDATE Tbl_Accounts SET LoggedIn = FALSE WHERE ID IN (";
    const std::string remove = "DELETE FROM Tbl_Accounts WHERE ID IN (";
    out << "anchor: BEGIN; " << QString::fromStdString(logout) << selectedRows << " IDs); COMMIT, plus the re-read\n";
    out << "anchor: BEGIN; " << QString::fromStdString(remove) << selectedRows << " IDs); COMMIT, plus the re-read\n";
    out << "  (batch: the counter's, from the command to the list shown again; set: the bare statement over the next "
           "rows' IDs; reread: the list read and rendered by the counter; ratio: batch / (set + reread), goal <= 2x; "
           "stall: the event loop's longest during the counter's batch, the re-read left out, goal <= 100 ms)\n";
    out << tableLine({"batch", "rows", "after", "batch ms", "set ms", "reread ms", "ratio", "stall ms", "peak MB"},
        {14, 7, 7, 9, 8, 10, 7, 9, 8});
    batch(bench, locator, out, all, "logout", selectedRows, &admin::AccountsWindow::Logout, logout, true);
    batch(bench, locator, out, all, "delete", selectedRows, &admin::AccountsWindow::deleteEntry, remove, false);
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
    batches(bench, locator, out, view("all", 0));
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv, QStringLiteral("%1 accounts").arg(regular + guests + freeAccounts), fill, run);
}
