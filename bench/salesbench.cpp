// The counter's orders and payments windows on 100,000 orders (200,000 lines) and 100,000 account payments, on
// SQLite and PostgreSQL, each figure beside its anchor as a ratio, medians over repetitions:
//  - window load: the counter's show command run to the rows shown in the window, against one SELECT of the
//    same rows typed for the bare client on a kept connection (sqlite3 API / libpq, each value read by its type and
//    discarded) plus the texts the window shows in a plain table view until its first paint, run just before each
//    repetition so that both meet the same load of a shared machine; with the longest stall of the event loop
//    during the load and peak memory;
//  - render of the same rows into the window until its first paint, against the same texts in a plain table view
//    until its first paint;
//  - "Löschen" of 10,000 selected orders through the counter's batch delete, against deleting as many orders and
//    their lines through the bare client in one transaction, once by ID range and once by a set of their IDs, the
//    three taking turns, at least 5 repetitions;
//  - the main window's order poll over the open orders, read on the window's thread as the timer once did and
//    through the timer's tick, each with its longest stall.
// Goals: the payments window within 2x its anchor, the orders window within 3x, no stall over 100 ms. Run it
// on a release build:
// salesbench [--reps 3] [--sqlite-only] [--deletes-only] (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/MainWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "common/SettingsStore.h"
#include "platform/Database.h"

#include <QDialog>

#include <utility>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int orders = 100000;
constexpr int linesPerOrder = 2;
constexpr int payments = 100000;
constexpr int customers = 1000;
constexpr int computers = 40;
constexpr int deleted = 10000;

int reps = 3;


// Rows made by the database itself from a counter, so that filling takes seconds on both backends.
void fill(const QString& locator)
{
    Database db = Database::open(locator);
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    const QString text = pg ? QStringLiteral("::text") : QString();
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Anna', 'Kasse', 0)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm) VALUES ('Bar')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) ") + countTo(customers)
        + QStringLiteral("SELECT 'Vorname' || i%1, 'Nachname' || i%1 FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                           "Enabled) ")
        + countTo(customers) + QStringLiteral("SELECT i, 'kunde' || i%1, 'FLAT', 10, 0.05, TRUE FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) ") + countTo(computers)
        + QStringLiteral("SELECT 'PC' || i%1, TRUE FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) ") + countTo(20)
        + QStringLiteral("SELECT 'Ware ' || i%1, 0.25 * i FROM n").arg(text));
    // Every tenth order was typed at the counter: no customer, no computer; every third is done and paid.
    db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, EmployeeID, PaymentFormID, TotalPrice, Done, "
                           "Payed, DatePlaced) ")
        + countTo(orders)
        + singlePercents(QStringLiteral("SELECT CASE WHEN i %% 10 = 0 THEN 0 ELSE i %% %1 + 1 END, "
                                 "CASE WHEN i %% 10 = 0 THEN 0 ELSE i %% %2 + 1 END, 1, 1, 1.5 * (i %% 7 + 1), "
                                 "i %% 3 = 0, i %% 3 = 0, %3 FROM n")
                      .arg(customers)
                      .arg(computers)
                      .arg(minutesFromStart(pg, QStringLiteral("i")))));
    db.exec(QStringLiteral("INSERT INTO Tbl_OrderDetail (OrderID, StockID, Quantity, Price) ")
        + countTo(orders * linesPerOrder)
        + singlePercents(QStringLiteral("SELECT (i - 1) / %1 + 1, i %% 20 + 1, i %% %1 + 1, 0.5 * (i %% %1 + 1) FROM n")
                      .arg(linesPerOrder)));
    db.exec(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, PaymentDate, OrderID, "
                           "AccountID) ")
        + countTo(payments)
        + singlePercents(QStringLiteral("SELECT i %% %1 + 1, 1, 1, 5 + i %% 20, %2, 0, i %% %1 + 1 FROM n")
                      .arg(customers)
                      .arg(minutesFromStart(pg, QStringLiteral("i / 2.0")))));
    tx.commit();
    settleAfterFill(db);
}

// The medians of one figure's repetitions: the figure, its anchor, the worst stall and the rows shown.
struct Figure {
    std::vector<double> ms;
    std::vector<double> anchorMs;
    std::vector<double> stallMs;
    int rows = -1;

    void print(QTextStream& out, const QString& what, const QString& goal, int expectedRows) const
    {
        printRatio(out, what, median(ms), median(anchorMs), goal);
        QString line = QStringLiteral("  ");
        if (!stallMs.empty())
            line += QStringLiteral("worst stall %1 ms (goal <= 100), ").arg(median(stallMs), 0, 'f', 0);
        line += QStringLiteral("peak %1 MB").arg(peakKilobytes() / 1024.0, 0, 'f', 0);
        if (rows >= 0 && rows != expectedRows)
            line += QStringLiteral(", but %1 rows shown of %2").arg(rows).arg(expectedRows);
        out << line << "\n";
        out.flush();
    }
};

// The counter after a login at level 0 on the bench cafe, its settings in a temp folder.
class Counter {
public:
    explicit Counter(const QString& locator)
    {
        SettingsStore::setRootFolder(m_settings.path());
        admin::AdminSettings::writeLastPayments(payments);
        admin::ModGlobal::clear();
        admin::ModGlobal::setDataBasePath(locator);
        admin::ModGlobal::setLoggedInUserName(QStringLiteral("Anna.Kasse"));
        admin::ModGlobal::setLoggedInSecurityLevel(0);
        m_main.start();
    }
    ~Counter()
    {
        SettingsStore::setRootFolder(QString());
    }

    admin::CounterMain& main() { return m_main; }
    void call(const char* command) { m_operations.dispatch().call(QString::fromLatin1(command)); }

private:
    QTemporaryDir m_settings;
    SilentPrompter m_prompter;
    admin::modDataAccess m_data{m_prompter};
    SystemClock m_clock;
    admin::CounterMain m_main{m_prompter, m_data, m_clock};
    admin::CounterOperations m_operations{m_main, m_prompter};
};

// "Alle Bestellungen" from the closed window to its rows shown, against the bare SELECT plus the texts the window
// shows (from a first load, untimed) in a plain table view until its first paint.
Figure ordersLoad(Counter& counter, StallMeter& stall, Bare& bare)
{
    static bool said = false;
    if (!std::exchange(said, true))
        *anchorOutput() << "anchor (window load): the bare SELECT below plus the texts the window shows, from a first "
                           "load (untimed), in a plain QTableView over a plain table model until its first paint\n";
    Figure f;
    f.rows = 0;
    counter.call("showAllOrders");
    QCoreApplication::processEvents();
    std::vector<QStringList> texts;
    if (auto* shown = counter.main().window().findChild<admin::frmListWindow*>(QStringLiteral("frmOrders")))
        texts = BenchScreen::shownCells(*shown->list());
    for (int r = 0; r < reps; ++r) {
        counter.main().windows().unload(QStringLiteral("frmOrders"));
        f.anchorMs.push_back(anchorMs(bare, anchors::orders(), 1) + bareShowMs(texts));
        stall.start();
        QElapsedTimer t;
        t.start();
        counter.call("showAllOrders");
        QCoreApplication::processEvents(); // the first paint of the filled list
        f.ms.push_back(msSince(t));
        f.stallMs.push_back(double(stall.worst()));
        auto* widget = counter.main().window().findChild<admin::frmListWindow*>(QStringLiteral("frmOrders"));
        f.rows = widget ? widget->list()->model()->rowCount() : 0;
    }
    counter.main().windows().unload(QStringLiteral("frmOrders"));
    return f;
}

// "Letzte Account Buchungen" from the command to its modal window up with the rows, closed at once, against the
// bare SELECT plus the texts the window shows (from a first load, untimed) in a plain table view until its first
// paint.
Figure paymentsLoad(Counter& counter, StallMeter& stall, Bare& bare)
{
    Figure f;
    f.rows = 0;
    std::vector<QStringList> texts;
    counter.main().salesScreen().onModalShown = [&](QDialog& dialog) {
        QCoreApplication::processEvents();
        if (auto* grid = dialog.findChild<QTableView*>(QStringLiteral("Grid")))
            texts = BenchScreen::shownCells(*grid);
        dialog.reject();
    };
    counter.call("showLastAccountPayments");
    QElapsedTimer t;
    counter.main().salesScreen().onModalShown = [&](QDialog& dialog) {
        QCoreApplication::processEvents(); // the first paint of the filled list
        f.ms.push_back(msSince(t));
        f.stallMs.push_back(double(stall.worst()));
        auto* grid = dialog.findChild<QTableView*>(QStringLiteral("Grid"));
        f.rows = grid ? grid->model()->rowCount() : 0;
        dialog.reject();
    };
    for (int r = 0; r < reps; ++r) {
        f.anchorMs.push_back(anchorMs(bare, anchors::accountPayments(payments), 1) + bareShowMs(texts));
        stall.start();
        t.start();
        counter.call("showLastAccountPayments");
    }
    counter.main().salesScreen().onModalShown = nullptr;
    return f;
}

// The rendering alone of rows already read, into a list window of its own, until its first paint, against the
// same texts (collected from a first render, untimed) in a plain table view over a plain model until its first
// paint; the two take turns.
Figure renderFigure(const std::function<int(ListBench&, BenchScreen&)>& render,
    const std::function<std::vector<QStringList>(ListBench&, BenchScreen&)>& shown)
{
    static bool said = false;
    if (!std::exchange(said, true))
        *anchorOutput() << "anchor (render): the texts the window shows, from a first render (untimed), in a plain "
                           "QTableView over a plain table model until its first paint (bareShowMs)\n";
    Figure f{{}, {}, {}, 0};
    ListBench bench(QStringLiteral("frmOrders"));
    BenchScreen screen(bench.windows());
    screen.keepCells = true;
    render(bench, screen);
    QCoreApplication::processEvents();
    const std::vector<QStringList> texts = shown(bench, screen);
    screen.keepCells = false;
    for (int r = 0; r < reps; ++r) {
        if (r % 2)
            f.anchorMs.push_back(bareShowMs(texts));
        bench.startMeasure();
        QElapsedTimer t;
        t.start();
        f.rows = render(bench, screen);
        QCoreApplication::processEvents(); // the first paint of the filled list
        f.ms.push_back(msSince(t));
        f.stallMs.push_back(double(bench.stall()));
        if (r % 2 == 0)
            f.anchorMs.push_back(bareShowMs(texts));
    }
    return f;
}

QVariantList orderIds(int first, int count)
{
    QVariantList ids;
    for (int id = first; id < first + count; ++id)
        ids.append(id);
    return ids;
}

// "Löschen" of 10,000 selected orders with their lines, at least 5 times: each repetition deletes three blocks of
// their own, one through the counter, one through the bare client by ID range and one by a bare set of their IDs,
// the three taking turns in which goes first and which block each takes; the orders are put back between
// repetitions, untimed.
struct DeleteFigures {
    Figure againstRange;
    Figure againstSet;
};

BareQuery setDelete(bool pg, const char* head, int first, SetForm form)
{
    std::vector<long long> ids;
    for (int id = first; id < first + deleted; ++id)
        ids.push_back(id);
    return inSet(pg, head, ids, {}, form);
}

DeleteFigures deleteFigures(
    admin::modDataAccess& data, const QString& locator, Bare& bare, StallMeter& stall, QTextStream& out)
{
    DeleteFigures f;
    const int deleteReps = std::max(reps, 5);
    static bool said = false;
    if (!std::exchange(said, true)) {
        *anchorOutput() << "anchor: BEGIN; DELETE FROM Tbl_OrderDetail WHERE OrderID BETWEEN ? AND ?; "
                           "DELETE FROM Tbl_Orders WHERE ID BETWEEN ? AND ?; COMMIT (" << deleted
                        << " orders by ID, a range rather than a set)\n";
        *anchorOutput() << "anchor (a set): BEGIN; DELETE FROM Tbl_OrderDetail WHERE OrderID IN (" << deleted
                        << " IDs); DELETE FROM Tbl_Orders WHERE ID IN (" << deleted << " IDs); COMMIT, each set "
                        << setFormText(bare.pg()) << "\n";
    }
    out << "  (delete: " << deleteReps << " repetitions taking turns, load " << loadNow() << ")\n";
    KeptTables kept(locator, {QStringLiteral("Tbl_Orders"), QStringLiteral("Tbl_OrderDetail")});
    std::vector<double> counterMs;
    std::vector<double> anyMs;
    std::vector<double> joinedMs;
    for (int r = 0; r < deleteReps; ++r) {
        if (r > 0)
            kept.restore();
        for (int turn = 0; turn < 3; ++turn) {
            const int way = (turn + r) % 3;
            const int first = 1 + deleted * ((turn + 2 * r) % 3);
            QElapsedTimer t;
            if (way == 0) {
                stall.start();
                t.start();
                if (!data.dbDeleteOrderBatch(orderIds(first, deleted), {}))
                    out << "  (the counter's delete failed)\n";
                counterMs.push_back(msSince(t));
                const double stallMs = double(stall.worst());
                for (Figure* figure : {&f.againstRange, &f.againstSet}) {
                    figure->ms.push_back(counterMs.back());
                    figure->stallMs.push_back(stallMs);
                }
            } else if (way == 1) {
                const long long to = first + deleted - 1;
                t.start();
                bare.begin();
                bare.exec({"DELETE FROM Tbl_OrderDetail WHERE OrderID BETWEEN ? AND ?", {(long long)first, to}});
                bare.exec({"DELETE FROM Tbl_Orders WHERE ID BETWEEN ? AND ?", {(long long)first, to}});
                bare.commit();
                f.againstRange.anchorMs.push_back(msSince(t));
            } else {
                // The set's two forms take turns over the repetitions.
                const SetForm form = r % 2 ? SetForm::Joined : SetForm::Any;
                const BareQuery lines = setDelete(bare.pg(), "DELETE FROM Tbl_OrderDetail WHERE OrderID IN (", first, form);
                const BareQuery heads = setDelete(bare.pg(), "DELETE FROM Tbl_Orders WHERE ID IN (", first, form);
                t.start();
                bare.begin();
                bare.exec(lines);
                bare.exec(heads);
                bare.commit();
                (form == SetForm::Joined ? joinedMs : anyMs).push_back(msSince(t));
            }
        }
        const int left = Database::open(locator).scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Orders")).toInt();
        if (left != orders - deleted * 3)
            out << "  (" << left << " orders left: a delete missed rows)\n";
    }
    kept.restore();
    const auto [setMs, setForm] = fasterForm(bare.pg(), anyMs, joinedMs);
    f.againstSet.anchorMs = {setMs};
    out << "  (the set anchor: " << setForm << ")\n";
    QString each;
    for (const double ms : counterMs)
        each += QStringLiteral(" %1").arg(ms, 0, 'f', 0);
    out << "  (the counter's deletes, ms:" << each << "; load " << loadNow() << ")\n";
    return f;
}

// The open-order poll: its read run in place on the window's thread, then the main window's timer tick to its
// answer taken.
void orderPollFigure(Counter& counter, StallMeter& stall, QTextStream& out, const QString& backend)
{
    Figure inPlace;
    Figure tick;
    QString queue; // the read in place writes its own
    admin::MainWindow& main = counter.main().presenter();
    bool polled = false;
    const QMetaObject::Connection answer =
        QObject::connect(&main, &admin::MainWindow::ordersPolled, [&] { polled = true; });
    for (int r = 0; r < reps; ++r) {
        stall.start();
        QElapsedTimer t;
        t.start();
        counter.main().presenter().dataAccess().checkOpenOrders(queue);
        QCoreApplication::processEvents();
        inPlace.ms.push_back(msSince(t));
        inPlace.stallMs.push_back(double(stall.worst()));

        polled = false;
        stall.start();
        t.restart();
        main.TimerOrders_Timer();
        while (!polled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.ms.push_back(msSince(t));
        tick.stallMs.push_back(double(stall.worst()));
    }
    QObject::disconnect(answer);
    const auto ms = [](const std::vector<double>& v) { return QString::number(median(v), 'f', 0); };
    out << backend << " order poll, " << main.txtQueue() << ": read in place " << ms(inPlace.ms) << " ms, worst stall "
        << ms(inPlace.stallMs) << " ms; by the timer's tick " << ms(tick.ms) << " ms, worst stall " << ms(tick.stallMs)
        << " ms (goal <= 100)\n";
    out.flush();
}

void run(const QString& locator, QTextStream& out)
{
    reps = intOption(QCoreApplication::arguments(), QStringLiteral("--reps"), reps);
    const bool pg = Database::open(locator).backend() == Database::Backend::PostgreSQL;
    const QString backend = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    printRatioHead(out);
    auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
    Bare bare(locator, pg);

    ResultTable allOrders;
    engine->getAllOrders(locator, 0, allOrders);
    const QStringList lastPayments = engine->getLastAccountPayments(locator, 0, payments);

    StallMeter stall;
    const bool deletesOnly = QCoreApplication::arguments().contains(QStringLiteral("--deletes-only"));
    {
        Counter counter(locator);
        if (!deletesOnly) {
            ordersLoad(counter, stall, bare)
                .print(out, backend + QStringLiteral(" orders window load, ms"), QStringLiteral("<= 3x"), allOrders.rowCount());
            paymentsLoad(counter, stall, bare)
                .print(out, backend + QStringLiteral(" payments window load, ms"), QStringLiteral("<= 2x"),
                    int(lastPayments.size()));
            renderFigure(
                [&](ListBench& bench, BenchScreen&) {
                    bench.windows().window(QStringLiteral("frmOrders")).setCaption(QStringLiteral("Alle Bestellungen"));
                    admin::renderOrders(allOrders, bench.services());
                    return bench.shownRows();
                },
                [](ListBench& bench, BenchScreen&) {
                    return listTexts(bench.windows().window(QStringLiteral("frmOrders")).list());
                })
                .print(out, backend + QStringLiteral(" orders render, ms"), QString(), allOrders.rowCount());
            renderFigure(
                [&](ListBench& bench, BenchScreen& screen) {
                    bench.windows().window(QStringLiteral("frmPayments")).setCaption(QStringLiteral("Zahlungen"));
                    admin::renderPayments(lastPayments, bench.services(), screen);
                    return screen.shownRows;
                },
                [](ListBench&, BenchScreen& screen) { return screen.cells; })
                .print(out, backend + QStringLiteral(" payments render, ms"), QString(), int(lastPayments.size()));
            orderPollFigure(counter, stall, out, backend);
        }
        const DeleteFigures deletes = deleteFigures(counter.main().presenter().dataAccess(), locator, bare, stall, out);
        deletes.againstRange.print(out, backend + QStringLiteral(" delete %1 selected orders, ms").arg(deleted),
            QStringLiteral("<= 2x"), -1);
        deletes.againstSet.print(out, backend + QStringLiteral(" the same against a set, ms"), QStringLiteral("<= 2x"),
            -1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv,
        QStringLiteral("%1 orders, %2 lines and %3 payments").arg(orders).arg(orders * linesPerOrder).arg(payments),
        fill, run);
}
