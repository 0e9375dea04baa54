// The accounts list of the counter on 100,000 accounts: engine read and render per view, longest stall of the
// event loop during the render, peak memory, and a second render of the same view; then the list's batches: the
// log-out and the deletion of 10,000 selected accounts. Reads stand beside their anchor: one SELECT of the view's rows
// through the bare client library on a kept connection; a batch alone beside bare statements doing the same writes
// over as many IDs, and the list's re-read beside its bare SELECT plus a plain view's paint.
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
// A batch's repetitions, the tables put back between them.
constexpr int batchReps = 5;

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

// Bare statements doing a batch's writes over a set of account IDs, on the kept connection.
using BareWrites = std::function<void(Bare&, const std::vector<long long>&, SetForm)>;
// The engine's calls of a batch over a set of account IDs, made directly on this thread; their milliseconds.
using EngineWrites = std::function<double(DataAccessInterface&, const QVariantList&)>;

// A batch of the accounts list over the first `selected` rows of a view, and the list's re-read after it, each against
// an anchor of its own. The batch is timed alone, from the command until the list is shown without its rows (the
// re-read left out), against bare statements doing the same writes over the IDs of rows that follow in the list, run
// before and after the counter's, each set in one form before and the other after (on PostgreSQL "= ANY" the array
// and joined with it, changing places each repetition; the faster form's median). The re-read (the counter's read
// and render of the view) is timed against the view's SELECT through the bare client library plus the texts the
// list shows in a plain view until its first paint; the two take turns. What holds a batch shows beside: the engine's own calls of it made directly over the
// IDs of further rows, before the counter's batch in every other repetition. Each figure is the median of batchReps
// repetitions, the tables put back and the list read again between them, untimed.
void batch(ListBench& bench, BenchOperations& operations, const QString& locator, QTextStream& out,
    const ListView& view, const char* name, int selected, void (admin::AccountsWindow::*action)(),
    const BareWrites& bareWrites, const EngineWrites& engineWrites)
{
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    admin::ListWindow& window = bench.windows().window(QString::fromLatin1(view.form));
    auto reread = [&] {
        return timedMs([&] {
            ResultTable rs;
            view.read(*engine, locator, rs);
            view.render(rs, bench.services());
            QCoreApplication::processEvents();
        });
    };
    reread();
    Bare bare(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);
    std::vector<double> rereadMs;
    std::vector<double> bareRereads;
    for (int turn = 0; turn < 2; ++turn) {
        if (turn == 1)
            rereadMs.push_back(reread());
        bareRereads.push_back(bareRereadMs(bare, view.bare, listTexts(window.list())));
        if (turn == 0)
            rereadMs.push_back(reread());
    }
    // The tables a batch writes, put back between its repetitions, the list read again after (untimed).
    KeptTables kept(locator,
        {QStringLiteral("Tbl_Accounts"), QStringLiteral("Tbl_Users"), QStringLiteral("Tbl_ComputerLog"),
            QStringLiteral("Tbl_Rate")});
    auto* accounts = new admin::AccountsWindow(
        window, bench.prompter(), bench.panels(), operations.operations(), operations.general());
    std::vector<double> batchRuns;
    std::vector<double> anyRuns;
    std::vector<double> joinedRuns;
    std::vector<double> engineRuns;
    qint64 stall = 0;
    int after = 0;
    const QString loadBefore = loadNow();
    for (int rep = 0; rep < batchReps; ++rep) {
        if (rep > 0) {
            kept.restore();
            reread();
        }
        const std::vector<long long> first = listIds(window.list(), selected, selected);
        const std::vector<long long> second = listIds(window.list(), 2 * selected, selected);
        QVariantList further;
        for (const long long id : listIds(window.list(), 3 * selected, selected))
            further << id;
        // The engine's calls alone take turns with the counter's batch; the bare statements stand before and after it.
        double engineMs = rep % 2 ? engineWrites(*engine, further) : 0;
        // The sets' two forms, one before and one after, change places each repetition.
        const SetForm beforeForm = rep % 2 ? SetForm::Joined : SetForm::Any;
        const SetForm afterForm = rep % 2 ? SetForm::Any : SetForm::Joined;
        const double bareBefore = timedMs([&] { bareWrites(bare, first, beforeForm); });
        window.list().setSelection(0, selected - 1);
        bench.startMeasure();
        batchRuns.push_back(timedMs([&] {
            (accounts->*action)();
            QCoreApplication::processEvents();
        }));
        stall = std::max(stall, bench.stall());
        after = window.list().writtenRows();
        (beforeForm == SetForm::Joined ? joinedRuns : anyRuns).push_back(bareBefore);
        (afterForm == SetForm::Joined ? joinedRuns : anyRuns).push_back(timedMs([&] { bareWrites(bare, second, afterForm); }));
        if (rep % 2 == 0)
            engineMs = engineWrites(*engine, further);
        engineRuns.push_back(engineMs);
    }
    kept.restore();
    reread();
    const double batchMs = median(batchRuns);
    const double engineMs = median(engineRuns);
    const auto [anchor, anchorForm] = fasterForm(bare.pg(), anyRuns, joinedRuns);
    const double rereadAnchor = median(bareRereads);
    out << tableLine({QString::fromLatin1(name), QString::number(selected), QString::number(after),
                         QString::number(batchMs, 'f', 1), QString::number(anchor, 'f', 1),
                         QString::number(anchor > 0 ? batchMs / anchor : 0, 'f', 2), QString::number(median(rereadMs), 'f', 1),
                         QString::number(rereadAnchor, 'f', 1),
                         QString::number(rereadAnchor > 0 ? median(rereadMs) / rereadAnchor : 0, 'f', 2),
                         QString::number(stall), QString::number(peakKilobytes() / 1024.0, 'f', 0)},
        {10, 6, 7, 9, 8, 6, 10, 9, 7, 9, 8});
    out << "  " << name << ": the engine's calls alone " << QString::number(engineMs, 'f', 1) << " ms, "
        << ratioText(engineMs, anchor, QString()) << " of the bare statements; the counter's batch besides them "
        << QString::number(batchMs - engineMs, 'f', 1) << " ms; the bare sets: " << anchorForm << " (medians of "
        << batchReps << ", load "
        << loadBefore << " before, " << loadNow() << " after)\n";
    out.flush();
}

// The first column of a statement over a set of IDs, read untimed: the values a batch's bare statements need.
std::vector<long long> bareIds(const QString& locator, const QString& sql, const std::vector<long long>& ids)
{
    QVariantList values;
    QString set;
    for (const long long id : ids) {
        set += set.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values << id;
    }
    const ResultTable rows = Database::open(locator).query(sql.arg(set), values);
    std::vector<long long> found;
    for (const ResultRow& row : rows.rows())
        found.push_back(row.at(0).toLongLong());
    return found;
}

void batches(ListBench& bench, const QString& locator, QTextStream& out, const ListView& all)
{
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    BenchOperations operations(bench);
    // The cafe rate that a log-out recomputes.
    ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"))
        ->setRateAs(0, locator, 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
    // The log-out: the sessions and the accounts in one transaction, then the cafe rate of the new counts.
    const BareWrites logout = [](Bare& bare, const std::vector<long long>& ids, SetForm form) {
        const std::string now =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        bare.begin();
        bare.exec(inSet(bare.pg(), "UPDATE Tbl_ComputerLog SET DateLoggedOut = ? WHERE DateLoggedOut IS NULL AND AccountID IN (",
            ids, {now}, form));
        bare.exec(inSet(bare.pg(), "UPDATE Tbl_Accounts SET LoggedIn = FALSE, DateLastModified = ?, BalanceNext = TRUE WHERE ID IN (",
            ids, {now}, form));
        bare.commit();
        bare.select({"SELECT MinRate, MaxRate, DynamicMode, (SELECT COUNT(*) FROM Tbl_Computer WHERE Enabled = TRUE "
                     "AND ClientOutOfOrder = FALSE AND SeatOutOfOrder = FALSE), "
                     "(SELECT COUNT(*) FROM Tbl_Accounts WHERE LoggedIn = TRUE) FROM Tbl_Rate", {}});
        bare.exec({"UPDATE Tbl_Rate SET CurrentRate = ? WHERE CurrentRate IS NULL OR CurrentRate <> ?", {0.02, 0.02}});
    };
    // The delete: the accounts, then (the counter asks, the benchmark says yes) their customers with every account of
    // theirs, each in a transaction of its own.
    const BareWrites remove = [&locator](Bare& bare, const std::vector<long long>& ids, SetForm form) {
        const std::vector<long long> users =
            bareIds(locator, QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE UserID <> 0 AND ID IN (%1)"), ids);
        bare.begin();
        bare.exec(inSet(bare.pg(), "DELETE FROM Tbl_Accounts WHERE ID IN (", ids, {}, form));
        bare.commit();
        bare.begin();
        bare.exec(inSet(bare.pg(), "DELETE FROM Tbl_Users WHERE ID IN (", users, {}, form));
        bare.exec(inSet(bare.pg(), "DELETE FROM Tbl_Accounts WHERE UserID <> 0 AND UserID IN (", users, {}, form));
        bare.commit();
    };
    const bool pg = Database::open(locator).backend() == Database::Backend::PostgreSQL;
    out << "anchor (logout): BEGIN; UPDATE Tbl_ComputerLog SET DateLoggedOut = ? WHERE DateLoggedOut IS NULL AND "
           "AccountID IN (" << selectedRows << " IDs); UPDATE Tbl_Accounts SET LoggedIn = FALSE, DateLastModified = ?, "
           "BalanceNext = TRUE WHERE ID IN (the IDs); COMMIT; SELECT MinRate, MaxRate, DynamicMode, <the two counts> "
           "FROM Tbl_Rate; UPDATE Tbl_Rate SET CurrentRate = ? WHERE CurrentRate IS NULL OR CurrentRate <> ?\n";
    out << "anchor (delete): BEGIN; DELETE FROM Tbl_Accounts WHERE ID IN (" << selectedRows << " IDs); COMMIT; BEGIN; "
           "DELETE FROM Tbl_Users WHERE ID IN (their owners); DELETE FROM Tbl_Accounts WHERE UserID <> 0 AND UserID IN "
           "(the owners); COMMIT (the owners' IDs read before, untimed)\n";
    out << "  (each set of IDs as the engine's fastest bare form of a set: " << setFormText(pg) << ")\n";
    out << "  (batch: the counter's, from the command until the list is shown without the batch's rows, the re-read "
           "left out; bare: the anchor's statements over the next rows' IDs, before and after, the faster form's median; reread: the "
           "list read and rendered by the counter; bare rr: the view's bare SELECT plus its texts shown in a plain "
           "view; goals: each ratio <= 2x, stall <= 100 ms)\n";
    out << tableLine({"batch", "rows", "after", "batch ms", "bare ms", "ratio", "reread ms", "bare rr", "ratio",
                         "stall ms", "peak MB"},
        {10, 6, 7, 9, 8, 6, 10, 9, 7, 9, 8});
    const EngineWrites engineLogout = [&locator](DataAccessInterface& e, const QVariantList& ids) {
        return timedMs([&] {
            e.updateAccountLogOutBatch(locator, 0, ids);
            e.setCafeRate(locator);
        });
    };
    const EngineWrites engineRemove = [&locator](DataAccessInterface& e, const QVariantList& ids) {
        std::vector<long long> given;
        for (const QVariant& id : ids)
            given.push_back(id.toLongLong());
        QVariantList users;
        for (const long long user :
            bareIds(locator, QStringLiteral("SELECT UserID FROM Tbl_Accounts WHERE UserID <> 0 AND ID IN (%1)"), given))
            users << user;
        return timedMs([&] {
            e.deleteAccountBatchAs(0, locator, ids, false);
            e.deleteUserBatchAs(0, locator, users, false);
        });
    };
    batch(bench, operations, locator, out, all, "logout", selectedRows, &admin::AccountsWindow::Logout, logout,
        engineLogout);
    batch(bench, operations, locator, out, all, "delete", selectedRows, &admin::AccountsWindow::deleteEntry, remove,
        engineRemove);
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
