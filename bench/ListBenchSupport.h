#pragma once

// What the list benchmarks share: the counter's list windows as a benchmark drives them, the stall measure, the
// table of figures, a main that runs a benchmark on SQLite and then on PostgreSQL, filling by the database itself,
// and the anchors: a SELECT of the same rows through the bare sqlite3 API / libpq on a kept connection.

#include "admin/core/ListWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/SalesLists.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmProgress.h"
#include "bench/BareClient.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/FreedMemory.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "platform/ObjectFactory.h"
#include "platform/print/QtTicketPrinter.h"
#include "schema/Schema.h"
#include "testsupport/PgTestCluster.h"

#include <cstdio>
#include <QAbstractScrollArea>
#include <QAbstractTableModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <time.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace cafe::bench {

// Where the anchors' statements are printed: the benchmark's own output, once listBenchMain has begun.
inline QTextStream*& anchorOutput()
{
    static QTextStream* out = nullptr;
    return out;
}

class Panels final : public admin::StatusPanel {
public:
    void setPanelText(int panel, const QString& text) override { texts[panel] = text; }
    QString panelText(int panel) const override { return texts.value(panel); }
    QHash<int, QString> texts;
};

class SilentPrompter final : public Prompter {
public:
    Answer ask(const Question& q) override { return q.defaultAnswer(); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
};

inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The calling thread's processor time: beside busy loops, what a step costs rather than how long it waited.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The calling thread's time spent runnable but waiting for a processor (the scheduler's own count; 0 where the
// system keeps none): of a window's gap, what it waited for a processor rather than for anything of its own.
inline double threadRunWaitMs()
{
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "re");
    if (!f)
        return 0;
    unsigned long long running = 0, waiting = 0;
    const int read = std::fscanf(f, "%llu %llu", &running, &waiting);
    std::fclose(f);
    return read == 2 ? double(waiting) / 1e6 : 0;
}

// The process's minor page faults so far: memory the system maps in on its first touch.
inline long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A 10 ms timer whose lateness tells how long the event loop stood still.
class StallMeter {
public:
    // Counts from here.
    void start()
    {
        QCoreApplication::processEvents();
        m_worstGap = 0;
        m_sinceTick.restart();
    }
    // The longest gap between two turns of the event loop since start, the time since the last turn included.
    qint64 worst() const { return std::max(m_worstGap, m_sinceTick.elapsed()); }

private:
    SystemClock m_clock;
    QElapsedTimer m_sinceTick;
    qint64 m_worstGap = 0;
    std::unique_ptr<Timer> m_tick = m_clock.every(std::chrono::milliseconds(10), [this] {
        m_worstGap = std::max(m_worstGap, m_sinceTick.elapsed());
        m_sinceTick.restart();
    });
};

// The list windows with a widget for each loaded one (or for one form only), a progress window, and a 10 ms timer
// whose lateness tells how long the event loop stood still.
class ListBench {
public:
    explicit ListBench(const QString& onlyForm = {})
    {
        QObject::connect(&m_windows, &admin::ListWindows::loaded, [this, onlyForm](admin::ListWindow* w) {
            if (!onlyForm.isEmpty() && w->formName() != onlyForm)
                return;
            m_widget = std::make_unique<admin::frmListWindow>(*w);
            m_widget->resize(1000, 600);
            QObject::connect(w, &admin::ListWindow::showRequested, m_widget.get(), [this](bool) { m_widget->show(); });
        });
        QObject::connect(&m_windows, &admin::ListWindows::unloading, [this, onlyForm](admin::ListWindow* w) {
            if (onlyForm.isEmpty() || w->formName() == onlyForm)
                m_widget.reset();
        });
    }

    // No widget follows the windows: each is shown as a dialog of its own (BenchScreen), as the counter shows the
    // payments, whose main window then keeps no hidden twin measuring every row.
    struct DialogsOnly {};
    explicit ListBench(DialogsOnly) {}

    admin::ListWindows& windows() { return m_windows; }
    admin::ProgressWindow& progress() { return m_progress; }
    Prompter& prompter() { return m_prompter; }
    // Its failures are told to the silent prompter.
    admin::modDataAccess& data() { return m_data; }
    admin::StatusPanel& panels() { return m_panels; }
    // Its processEvents counts the progress steps.
    admin::RenderServices& services() { return m_services; }

    // Starts a measured render: the stall and the progress steps count from here.
    void startMeasure()
    {
        m_stall.start();
        m_steps = 0;
    }
    qint64 stall() const { return m_stall.worst(); }
    int steps() const { return m_steps; }
    // The rows the list widget shows; -1 when no widget is up.
    int shownRows() const { return m_widget ? m_widget->list()->model()->rowCount() : -1; }

private:
    SystemClock m_clock;
    SilentPrompter m_prompter;
    admin::modDataAccess m_data{m_prompter};
    Panels m_panels;
    admin::ListWindows m_windows;
    admin::ProgressWindow m_progress{m_clock, m_panels};
    admin::frmProgress m_progressWindow{m_progress};
    std::unique_ptr<admin::frmListWindow> m_widget;
    int m_steps = 0;
    admin::RenderServices m_services{m_prompter, m_clock, m_progress, m_panels, m_windows, [this] {
                                         ++m_steps;
                                         QCoreApplication::processEvents();
                                     }};
    StallMeter m_stall;
};

// Lets events run until the view's cells have been painted once; at most the given milliseconds.
inline void untilPainted(QAbstractScrollArea& view, int atMostMs = 10000)
{
    class PaintSeen final : public QObject {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
        bool painted = false;
    } seen;
    view.viewport()->installEventFilter(&seen);
    const QDeadlineTimer deadline(atMostMs);
    do
        QCoreApplication::processEvents();
    while (!seen.painted && !deadline.hasExpired());
    view.viewport()->removeEventFilter(&seen);
}

// What decides which cells of a grid show, and how much of each text: its columns' widths and its rows' height.
// No row numbers.
struct GridShape {
    QList<int> widths;
    int rowHeight = 0;
};

// Modal windows come up, paint once and are closed at once.
class BenchScreen final : public admin::SalesWindows {
public:
    explicit BenchScreen(admin::ListWindows& windows) : m_windows(windows) {}
    void showModal(admin::ListWindow& window) override
    {
        admin::frmListWindow widget(window);
        widget.resize(1000, 600);
        widget.show();
        untilPainted(*widget.list());
        if (onPainted)
            onPainted();
        shownRows = widget.list()->model()->rowCount();
        if (keepCells) {
            cells = shownCells(*widget.list());
            shape = shownShape(*widget.list());
        }
        widget.hide();
        m_windows.unload(window.formName());
    }
    void showModal(admin::OrdersOnDesk&) override {}
    admin::FieldForm* dialog(const QString&) override { return nullptr; }
    void showDialogModal(const QString&) override {}
    void setHourglass(bool) override {}
    int shownRows = 0;
    // Runs once the window's list has painted, before the window closes: where a render's time ends.
    std::function<void()> onPainted;
    // The next window shown leaves the texts of its shown columns in `cells`, and their widths and the rows'
    // height in `shape`.
    bool keepCells = false;
    std::vector<QStringList> cells; // the header first, then each row
    GridShape shape;

private:
    static GridShape shownShape(const QTableView& list)
    {
        GridShape shape{{}, list.verticalHeader()->defaultSectionSize()};
        for (int c = 0; c < list.model()->columnCount(); ++c)
            if (!list.isColumnHidden(c))
                shape.widths << list.columnWidth(c);
        return shape;
    }

public:
    // The texts of a list's shown columns, the header first, then each row.
    static std::vector<QStringList> shownCells(const QTableView& list)
    {
        const QAbstractItemModel& model = *list.model();
        QList<int> shown;
        for (int c = 0; c < model.columnCount(); ++c)
            if (!list.isColumnHidden(c))
                shown << c;
        std::vector<QStringList> texts(1);
        for (const int c : shown)
            texts[0] << model.headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (const int c : shown)
                row << model.index(r, c).data().toString();
            texts.push_back(std::move(row));
        }
        return texts;
    }

    admin::ListWindows& m_windows;
};

// A render's anchor: the cells a list window showed, put into a plain table model of Qt's own kind and shown in a
// plain view of the same size, without any of the counter's code.
class BareCellsModel final : public QAbstractTableModel {
public:
    explicit BareCellsModel(std::vector<QStringList> cells) : m_cells(std::move(cells)) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cells.size()) - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || m_cells.empty() ? 0 : int(m_cells[0].size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_cells[size_t(index.row()) + 1].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return m_cells[0].value(section);
    }

private:
    std::vector<QStringList> m_cells;
};

// Milliseconds to show `cells` (header first) in a plain QTableView of 1000x600, until its first paint is done;
// with `shape`, in the columns and rows of a list window, so that the same cells and texts show.
inline double bareShowMs(std::vector<QStringList> cells, const GridShape* shape = nullptr)
{
    QElapsedTimer t;
    t.start();
    BareCellsModel model(std::move(cells));
    QTableView view;
    if (shape) {
        view.verticalHeader()->hide();
        view.verticalHeader()->setDefaultSectionSize(shape->rowHeight);
    }
    view.setModel(&model);
    if (shape)
        for (int c = 0; c < shape->widths.size(); ++c)
            view.setColumnWidth(c, shape->widths.at(c));
    view.resize(1000, 600);
    view.show();
    untilPainted(view);
    const double ms = msSince(t);
    view.hide();
    return ms;
}

// The system's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline QString loadText()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(load.readLine()).section(QLatin1Char(' '), 0, 2);
}

// One line of the figures' table: the first column left-aligned, the others right-aligned to their widths.
inline QString tableLine(const QStringList& cells, const QList<int>& widths)
{
    QString line;
    int i = 0;
    for (const int width : widths) {
        if (i > 0)
            line += QLatin1Char(' ');
        line += i == 0 ? cells.value(i).leftJustified(width) : cells.value(i).rightJustified(width);
        ++i;
    }
    return line + QLatin1Char('\n');
}

// A list read from the engine into a list window and rendered there.
struct ListView {
    const char* name;
    const char* form;
    std::function<void(DataAccessInterface&, const QString&, ResultTable&)> read;
    std::function<void(ResultTable&, admin::RenderServices&)> render;
    // The same rows through the bare client library.
    BareQuery bare;
};

// Runs fill and then the benchmark on a new SQLite cafe database, then (unless --sqlite-only) on PostgreSQL.
// QT_QPA_PLATFORM=offscreen is set when no platform is given.
inline int listBenchMain(int argc, char* argv[], const QString& what, const std::function<void(const QString&)>& fill,
    const std::function<void(const QString&, QTextStream&)>& run)
{
    // As the counter starts.
    cafe::freedmemory::allocateInOneArena();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    anchorOutput() = &out;
    KolmDataEngine::registerClasses();
    auto bench = [&](const char* backend, const QString& locator) {
        engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Benchcafe"));
        out << "\n" << backend << ": filling " << what << " ... " << Qt::flush;
        QElapsedTimer fillTime;
        fillTime.start();
        fill(locator);
        out << fillTime.elapsed() << " ms\n";
        run(locator, out);
    };
    QTemporaryDir dir;
    bench("SQLite", dir.filePath(QStringLiteral("Cafe.db")));
    if (!app.arguments().contains(QStringLiteral("--sqlite-only")))
        bench("PostgreSQL", test::PgTestCluster::instance().createDatabase());
    return 0;
}

// ---- figures against an anchor ----------------------------------------------------------------------------

// A figure, its anchor and their ratio beside the goal, each a median of its own repetitions.
inline void printRatio(QTextStream& out, const QString& what, double figure, double anchor, const QString& goal)
{
    QString line = tableLine({what, QString::number(figure, 'f', 3), QString::number(anchor, 'f', 3)}, {50, 12, 12});
    line.chop(1);
    out << line << "  " << ratioText(figure, anchor, goal) << "\n";
    out.flush();
}

// The head of printRatio's table.
inline void printRatioHead(QTextStream& out)
{
    out << tableLine({"figure", "value", "anchor"}, {50, 12, 12});
}

// The value of an option "--name N" (at least 1), or the fallback.
// Turns the event loop until it finds nothing more to do (twenty turns in a row each quicker than quietTurnNs), at
// most ten seconds.
inline void settleEvents(qint64 quietTurnNs)
{
    QElapsedTimer all;
    all.start();
    for (int idle = 0; idle < 20 && all.elapsed() < 10000;) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        idle = turn.nsecsElapsed() < quietTurnNs ? idle + 1 : 0;
    }
}

// A fill's SQL with each "%%" made one "%": doubled, a percent sign outlives QString::arg.
inline QString singlePercents(QString sql)
{
    return sql.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

inline QStringList arguments(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

inline int intOption(const QStringList& args, const QString& name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at > 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
}

// ---- filling by the database itself --------------------------------------------------------------------------

// A counter n(i) from 1 to count, put before a SELECT ... FROM n.
inline QString countTo(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count);
}

// A time `minutes` (an SQL expression) before or after 2004-01-01 08:00 as each backend writes it.
inline QString minutesFromStart(bool pg, const QString& minutes)
{
    return pg ? QStringLiteral("(TIMESTAMP '2004-01-01 08:00:00' + (%1) * INTERVAL '1 minute')").arg(minutes)
              : QStringLiteral("datetime('2004-01-01 08:00:00', (%1) || ' minutes')").arg(minutes);
}

// After filling: the tables as a running database has them, which its autovacuum has visited (statistics for the
// planner, the visibility map set) on PostgreSQL, and with statistics on SQLite as well. Without them a benchmark
// run right after filling measures plans made on guesses.
inline void settleAfterFill(Database& db)
{
    db.exec(db.backend() == Database::Backend::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

// The tables a batch writes, copied aside once and put back between repetitions (untimed, settled as after filling),
// so that each repetition of a delete meets the same rows however few a database holds.
class KeptTables {
public:
    KeptTables(const QString& locator, QStringList tables) : m_locator(locator), m_tables(std::move(tables))
    {
        Database db = Database::open(m_locator);
        for (const QString& table : m_tables)
            db.exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(kept(table), table));
    }
    ~KeptTables()
    {
        Database db = Database::open(m_locator);
        for (const QString& table : m_tables)
            db.exec(QStringLiteral("DROP TABLE %1").arg(kept(table)));
    }
    KeptTables(const KeptTables&) = delete;
    KeptTables& operator=(const KeptTables&) = delete;

    void restore()
    {
        Database db = Database::open(m_locator);
        const bool pg = db.backend() == Database::Backend::PostgreSQL;
        {
            Transaction tx(db);
            for (const QString& table : m_tables) {
                db.exec((pg ? QStringLiteral("TRUNCATE %1") : QStringLiteral("DELETE FROM %1")).arg(table));
                db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, kept(table)));
            }
            tx.commit();
        }
        db.exec(pg ? QStringLiteral("VACUUM ANALYZE ") + m_tables.join(QLatin1Char(',')) : QStringLiteral("ANALYZE"));
    }

private:
    static QString kept(const QString& table) { return QStringLiteral("Bench_Kept_") + table; }

    QString m_locator;
    QStringList m_tables;
};

// The system's load averages as /proc/loadavg gives them, to stand beside figures taken on a shared machine.
inline QString loadNow()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readLine().trimmed()) : QStringLiteral("?");
}

// ---- the anchors: the lists' rows as a person selects them ----------------------------------------------------
// Each sorts as the engine's list does and as the date indexes are laid (DESC NULLS LAST): PostgreSQL puts NULLs
// first under a plain DESC, which no index of the cafe database serves, and a bare read that sorts on disk would
// make the engine look faster than it is.

// Busy loops beside the benchmark, as a cafe's counter meets them on a loaded machine: each a process of its own, so
// that the benchmark's own processor time stays its own.
class BusyLoops {
public:
    explicit BusyLoops(int perCore)
    {
        const unsigned n = unsigned(std::max(0, perCore)) * std::max(1U, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_loops.push_back(pid);
        }
    }
    ~BusyLoops()
    {
        for (const pid_t pid : m_loops)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_loops)
            ::waitpid(pid, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    std::size_t count() const { return m_loops.size(); }

private:
    std::vector<pid_t> m_loops;
};

namespace anchors {

// Every column of an account but its password.
inline const std::string accountColumns =
    "a.ID, a.UserID, a.UserName, a.RootCafe, a.AccountType, a.AccountAmount, a.CurrentRate, a.LoggedIn, a.LastLogin, "
    "a.LastComputer, a.AllowPhoneCalls, a.Enabled, a.DateCreated, a.DateExpiring, a.DateLastModified, a.BalanceNext, "
    "a.DeleteNext";

// The accounts with an owner, by name.
inline BareQuery accounts()
{
    return {"SELECT " + accountColumns + ", u.LastName, u.FirstName FROM Tbl_Accounts a "
            "JOIN Tbl_Users u ON u.ID = a.UserID ORDER BY a.UserName, a.ID", {}};
}

inline BareQuery customers()
{
    return {"SELECT * FROM Tbl_Users ORDER BY LastName, ID", {}};
}

// The sessions of accounts with an owner, newest first, those of one login time by their IDs.
inline BareQuery computerLog()
{
    return {"SELECT l.ID, c.ComputerName, a.UserName, u.LastName, u.FirstName, l.DateLoggedIn, l.DateLoggedOut "
            "FROM Tbl_ComputerLog l JOIN Tbl_Computer c ON c.ID = l.ComputerID JOIN Tbl_Accounts a ON a.ID = l.AccountID "
            "JOIN Tbl_Users u ON u.ID = a.UserID ORDER BY l.DateLoggedIn DESC NULLS LAST, l.ID", {}};
}

// Every order, newest first, with its customer's and computer's names where it has them.
inline BareQuery orders()
{
    return {"SELECT o.ID, o.UserID, o.TotalPrice, u.LastName, u.FirstName, c.ComputerName, o.DatePlaced "
            "FROM Tbl_Orders o LEFT JOIN Tbl_Users u ON u.ID = o.UserID LEFT JOIN Tbl_Computer c ON c.ID = o.ComputerID "
            "ORDER BY o.DatePlaced DESC NULLS LAST, o.ID DESC", {}};
}

// The newest `count` payments onto accounts.
inline BareQuery accountPayments(int count)
{
    return {"SELECT p.ID, p.EmployeeID, p.UserID, e.LastName, e.FirstName, u.LastName, u.FirstName, p.Amount, "
            "f.PaymentForm, p.PaymentDate, p.AccountID FROM Tbl_Payments p JOIN Tbl_Users u ON u.ID = p.UserID "
            "JOIN Tbl_Employees e ON e.ID = p.EmployeeID JOIN Tbl_PaymentForms f ON f.ID = p.PaymentFormID "
            "WHERE p.OrderID = 0 OR p.OrderID IS NULL ORDER BY p.PaymentDate DESC NULLS LAST, p.ID DESC LIMIT ?",
        {(long long)count}};
}

} // namespace anchors

// ---- batches over selected rows ----------------------------------------------------------------------------

// The IDs (column 0) of `count` rows of a list from row `first`.
inline std::vector<long long> listIds(const admin::ListModel& list, int first, int count)
{
    std::vector<long long> ids;
    for (int row = first; row < first + count && row < list.writtenRows(); ++row)
        ids.push_back(list.cell(row, 0).text.toLongLong());
    return ids;
}

// Prints the statement of an anchor the first time it is measured, so that a figure can be read against what
// its anchor ran.
inline void sayAnchor(const BareQuery& q)
{
    static QSet<QString> said;
    const QString sql = QString::fromStdString(q.sql);
    if (said.contains(sql))
        return;
    said.insert(sql);
    QTextStream standardOutput(stdout);
    QTextStream& out = anchorOutput() ? *anchorOutput() : standardOutput;
    out << "anchor: " << sql << "\n";
    out.flush();
}

// The two bare forms of a set statement on PostgreSQL: the column "= ANY" the IDs' array, or the table joined with
// the array's rows (DELETE .. USING / UPDATE .. FROM unnest(array)), which the server may carry out faster. SQLite
// has the one form.
enum class SetForm { Any, Joined };

// One bare statement over a set of IDs: `head` ends in "IN (" ("DELETE FROM T WHERE ID IN ("), which takes the IDs
// as one value, a JSON array on SQLite (IN (SELECT value FROM json_each(?))) and an array on PostgreSQL, in the
// given form; a list of as many placeholders as IDs is slower on both. `leading` are the values of the placeholders
// in head.

inline BareQuery inSet(bool pg, const std::string& head, const std::vector<long long>& ids,
    std::vector<BareValue> leading = {}, SetForm form = SetForm::Any)
{
    const std::string in = "IN (";
    const std::string start = head.size() >= in.size() && head.compare(head.size() - in.size(), in.size(), in) == 0
        ? head.substr(0, head.size() - in.size())
        : head;
    std::string set = pg ? "{" : "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            set.push_back(',');
        set.append(std::to_string(ids[i]));
    }
    set += pg ? "}" : "]";
    std::string sql = start + (pg ? "= ANY(?::bigint[])" : "IN (SELECT value FROM json_each(?))");
    const std::size_t where = start.find(" WHERE ");
    if (pg && form == SetForm::Joined && where != std::string::npos) {
        // The values before the set's (a SET's) keep their places: the array comes after them, before the WHERE.
        const bool update = start.compare(0, 7, "UPDATE ") == 0;
        sql = start.substr(0, where) + (update ? " FROM" : " USING") + " unnest(?::bigint[]) AS s(x) WHERE "
            + start.substr(where + 7) + "= s.x";
    }
    BareQuery q{sql, std::move(leading)};
    q.values.emplace_back(std::move(set));
    return q;
}

// What inSet sends, for an anchor's text: "IN (<the set>)" on each backend, in both forms on PostgreSQL.
inline const char* setFormText(bool pg)
{
    return pg ? "= ANY(?::bigint[]) with the IDs as one array, and joined with unnest(?::bigint[]) (DELETE .. USING, "
                "UPDATE .. FROM), the faster form's figure the anchor"
              : "IN (SELECT value FROM json_each(?)) with the IDs as one JSON array";
}

// The anchor of two forms' runs: the faster form's median on PostgreSQL, and what it was; on SQLite, whose two
// "forms" are the one, the median of all.
inline std::pair<double, QString> fasterForm(bool pg, const std::vector<double>& any, const std::vector<double>& joined)
{
    const auto ms = [](const std::vector<double>& v) { return QString::number(v.empty() ? 0.0 : median(v), 'f', 1); };
    if (!pg) {
        std::vector<double> all = any;
        all.insert(all.end(), joined.begin(), joined.end());
        return {median(all), QStringLiteral("json_each %1 ms").arg(ms(all))};
    }
    const bool joinedFaster = !joined.empty() && (any.empty() || median(joined) < median(any));
    return {median(joinedFaster ? joined : any),
        QStringLiteral("%1 faster: = ANY %2 ms, unnest join %3 ms")
            .arg(joinedFaster ? QStringLiteral("unnest join") : QStringLiteral("= ANY"), ms(any), ms(joined))};
}

// The load of the last minute as /proc/loadavg says it: a figure of a shared machine is read beside it.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine().split(' ').value(0));
}

// Milliseconds of one run of `step`.
inline double timedMs(const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    step();
    return msSince(t);
}

// A batch's anchor: one bare statement over the set of the IDs (inSet) in one transaction on the kept connection;
// its milliseconds.
inline double bareSetMs(Bare& bare, const std::string& head, const std::vector<long long>& ids,
    SetForm form = SetForm::Any)
{
    const BareQuery q = inSet(bare.pg(), head, ids, {}, form);
    return timedMs([&] {
        bare.begin();
        bare.exec(q);
        bare.commit();
    });
}

// The texts a list shows, the column titles first: what a plain view or a plain loop is given, collected before
// any timing.
inline std::vector<QStringList> listTexts(const admin::ListModel& list)
{
    std::vector<QStringList> texts(1);
    for (const admin::ListColumn& column : list.columns())
        texts[0] << column.title;
    for (int row = 0; row < list.writtenRows(); ++row) {
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells << list.cell(row, column).text;
        texts.push_back(std::move(cells));
    }
    return texts;
}

// A re-read's anchor: the list's SELECT through the bare client library, and the texts the list shows (collected
// before, untimed) in a plain view until its first paint; its milliseconds.
inline double bareRereadMs(Bare& bare, const BareQuery& select, std::vector<QStringList> shown)
{
    sayAnchor(select);
    return timedMs([&] { bare.select(select); }) + bareShowMs(std::move(shown));
}

// The counter's operations (log-outs, deletes) for a batch benchmark's window, with dialogs that only record.
class BenchOperations {
public:
    explicit BenchOperations(ListBench& bench)
        : m_services{bench.prompter(), bench.data(), m_dialogs, m_fillers, bench.progress(), bench.panels(), m_printer,
              [] { QCoreApplication::processEvents(); }},
          m_renderers(bench.services()),
          m_commands{bench.prompter(), bench.data(), m_renderers, bench.windows(), bench.progress(), {}, {}}
    {
    }
    BenchOperations(const BenchOperations&) = delete;
    BenchOperations& operator=(const BenchOperations&) = delete;

    admin::modOperations& operations() { return m_operations; }
    // The read commands, rendering into the bench's lists.
    admin::modGeneral& general() { return m_general; }

private:
    admin::test::RecordingDialogs m_dialogs;
    admin::test::FakeFillers m_fillers;
    QtTicketPrinter m_printer;
    admin::OperationServices m_services;
    admin::modOperations m_operations{m_services};
    admin::ListRenderers m_renderers;
    admin::CommandServices m_commands;
    admin::modGeneral m_general{m_commands};
};

// The median milliseconds of `reps` runs of the anchor, and its rows.
inline double anchorMs(Bare& bare, const BareQuery& q, int reps, long long* rows = nullptr)
{
    sayAnchor(q);
    std::vector<double> ms;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer t;
        t.start();
        const long long n = bare.select(q);
        ms.push_back(msSince(t));
        if (rows)
            *rows = n;
    }
    return median(ms);
}

// Each view read and rendered twice into its window captioned with the view's name: one line per view with the
// first read, both renders, the longest stall, the anchor (the view's SELECT of the same rows through the bare
// client library on a kept connection), the first load (read and render) as a multiple of it, and the peak memory.
inline void measureTwice(ListBench& bench, const QString& locator, std::initializer_list<ListView> views,
    QTextStream& out)
{
    const QList<int> widths{14, 7, 9, 10, 9, 11, 9, 7, 8};
    out << tableLine({"view", "rows", "read ms", "render ms", "stall ms", "2nd render", "bare ms", "load/x",
                         "peak MB"},
        widths);
    const bool pg = Database::open(locator).backend() == Database::Backend::PostgreSQL;
    Bare bare(locator, pg);
    for (const ListView& view : views) {
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        double renderMs[2] = {0, 0};
        double readMs = 0;
        qint64 stall = 0;
        int rows = 0;
        for (int pass = 0; pass < 2; ++pass) {
            ResultTable rs;
            QElapsedTimer t;
            t.start();
            view.read(*engine, locator, rs);
            if (pass == 0)
                readMs = t.nsecsElapsed() / 1e6;
            rows = rs.rowCount();
            bench.windows().window(QString::fromLatin1(view.form)).setCaption(QString::fromLatin1(view.name));
            bench.startMeasure();
            t.restart();
            view.render(rs, bench.services());
            QCoreApplication::processEvents(); // the first paint of the filled list
            renderMs[pass] = t.nsecsElapsed() / 1e6;
            stall = std::max(stall, bench.stall());
            if (bench.shownRows() >= 0 && bench.shownRows() != rows)
                out << "  (list shows " << bench.shownRows() << " rows)\n";
        }
        long long bareRows = 0;
        const double bareMs = anchorMs(bare, view.bare, 1, &bareRows);
        if (bareRows != rows)
            out << "  (the bare SELECT found " << bareRows << " rows)\n";
        out << tableLine({QString::fromLatin1(view.name), QString::number(rows), QString::number(readMs, 'f', 1),
                             QString::number(renderMs[0], 'f', 1), QString::number(stall),
                             QString::number(renderMs[1], 'f', 1), QString::number(bareMs, 'f', 1),
                             QString::number(bareMs > 0 ? (readMs + renderMs[0]) / bareMs : 0, 'f', 2),
                             QString::number(peakKilobytes() / 1024.0, 'f', 0)},
            widths);
        out << "  read/bare " << ratioText(readMs, bareMs, pg ? QStringLiteral("<= 1.3x") : QStringLiteral("<= 1.5x"))
            << "\n";
        out.flush();
    }
}

} // namespace cafe::bench
