// The window thread's longest stall while a window shows 100,000 rows: the workstation's price list of telephone
// prefixes (read on the workstation's worker, the list filled in its window), the counter's customer search (read on
// the counter's worker, the rows in the search grid until the window settles) and the preview of a computer's log
// (the report read and made on the counter's worker, the preview until its first page is painted). A 5 ms timer on
// the window thread is the heartbeat: the longest gap between two of its beats is the stall. Beside each, the same
// rows by the bare sqlite3 API / libpq on a kept connection, waited for on the window thread and shown in a plain Qt
// widget at once: the stall a window has that waits for its read. Engine and bare take turns (--reps N, 3 by
// default); medians and the worst. On SQLite and PostgreSQL, with the load from /proc/loadavg. Run it on a release
// build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/SearchRenderers.h"
#include "admin/reports/CounterReports.h"
#include "admin/windows/frmListWindow.h"
#include "client/session/ClientEngine.h"
#include "client/session/EngineCalls.h"
#include "client/windows/SessionWindows.h"
#include "common/SettingsStore.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreview.h"

#include <QTreeView>
#include <QTreeWidget>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int rows = 100000;
constexpr int accounts = 1000;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    const QString text = pg ? QStringLiteral("::text") : QString();
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) ")
        + countTo(rows)
        + singlePercents(QStringLiteral("SELECT '00' || (i + 1000)%1, 0.01 * (i %% 50 + 1), 0.005 * (i %% 50 + 1), "
                                 "'Ziel ' || (100000 + i)%1 FROM n")
                      .arg(text)));
    // Every customer a "Muster": the search finds all of them.
    db.exec(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName, City) ") + countTo(rows)
        + QStringLiteral("SELECT 'Vorname' || i%1, 'Muster' || i%1, 'Berlin' FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, Enabled) ")
        + countTo(accounts) + QStringLiteral("SELECT i, 'kunde' || i%1, 'DYNAMIC', 10, TRUE FROM n").arg(text));
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Enabled) VALUES ('PC1', 'x86', TRUE)"));
    // One computer's log of a year and more: a session a minute, the newest first.
    db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) ")
        + countTo(rows)
        + singlePercents(QStringLiteral("SELECT 1, i %% %1 + 1, %2, %3 FROM n")
                      .arg(accounts)
                      .arg(minutesFromStart(pg, QStringLiteral("i * 5")), minutesFromStart(pg, QStringLiteral("i * 5 + 4")))));
    tx.commit();
    settleAfterFill(db);
}

// The window thread's heartbeat: a 5 ms timer; the longest gap between two beats since start(), and the window
// thread's own processor time within that gap (on a loaded machine a gap is also the time the thread waited for a
// processor).
class Heartbeat {
public:
    void start()
    {
        QCoreApplication::processEvents();
        m_worst = 0;
        m_worstCpu = 0;
        m_worstWait = 0;
        m_since.restart();
        m_cpu = threadCpuMs();
        m_wait = threadRunWaitMs();
    }
    qint64 worst() const { return std::max(m_worst, m_since.elapsed()); }
    double worstCpu() const { return m_since.elapsed() > m_worst ? threadCpuMs() - m_cpu : m_worstCpu; }
    double worstWait() const { return m_since.elapsed() > m_worst ? threadRunWaitMs() - m_wait : m_worstWait; }

private:
    SystemClock m_clock;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
    double m_worstCpu = 0;
    double m_cpu = 0;
    double m_worstWait = 0;
    double m_wait = 0;
    std::unique_ptr<Timer> m_beat = m_clock.every(std::chrono::milliseconds(5), [this] {
        const qint64 gap = m_since.restart();
        const double cpu = threadCpuMs();
        const double wait = threadRunWaitMs();
        if (gap > m_worst) {
            m_worst = gap;
            m_worstCpu = cpu - m_cpu;
            m_worstWait = wait - m_wait;
        }
        m_cpu = cpu;
        m_wait = wait;
    });
};

// Whether the watched widget was painted since `seen` was last cleared (and `when` held then).
class PaintSeen final : public QObject {
public:
    explicit PaintSeen(std::function<bool()> when = {}) : m_when(std::move(when)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || (event->type() == QEvent::Paint && (!m_when || m_when()));
        return false;
    }
    bool seen = false;

private:
    std::function<bool()> m_when;
};

// Turns the event loop until `done`, at most 60 s.
void until(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Until the event loop finds nothing more to do.
void settle()
{
    settleEvents(200000);
}

// One side of a figure over its repetitions: the time from the command to the rows shown, and the longest stall.
struct Side {
    std::vector<double> ms;
    std::vector<double> stall;
    std::vector<double> stallCpu;
    std::vector<double> stallWait;
    int rows = 0;
    void add(double m, const Heartbeat& beat)
    {
        ms.push_back(m);
        stall.push_back(double(beat.worst()));
        stallCpu.push_back(beat.worstCpu());
        stallWait.push_back(beat.worstWait());
    }
    double worst() const { return stall.empty() ? 0 : *std::max_element(stall.begin(), stall.end()); }
    // The longest stall with the thread's own time and its wait for a processor within it.
    QString worstText() const
    {
        if (stall.empty())
            return QStringLiteral("0");
        const auto i = std::size_t(std::max_element(stall.begin(), stall.end()) - stall.begin());
        return QStringLiteral("%1 (%2/%3)").arg(stall[i], 0, 'f', 0).arg(stallCpu[i], 0, 'f', 0).arg(stallWait[i], 0, 'f', 0);
    }
};

// A column of text of a bare row.
struct BareText {
    QString operator()(sqlite3_stmt* stmt, int c) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
    }
    QString operator()(PGresult* result, int row, int c) const
    {
        return QString::fromUtf8(PQgetvalue(result, row, c), PQgetlength(result, row, c));
    }
};

// The bare rows' texts, each row's columns in order.
std::vector<QStringList> bareTexts(Bare& bare, const BareQuery& q)
{
    std::vector<QStringList> texts;
    struct Each {
        std::vector<QStringList>& texts;
        Bare& bare;
        void operator()(sqlite3_stmt* stmt) const
        {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << BareText()(stmt, c);
            texts.push_back(std::move(row));
        }
        void operator()(PGresult* result, int r) const
        {
            QStringList row;
            for (int c = 0; c < PQnfields(result); ++c)
                row << BareText()(result, r, c);
            texts.push_back(std::move(row));
        }
    };
    bare.select(q, Each{texts, bare});
    return texts;
}

// The preview of each report, shown until its first page is painted, then closed.
class FirstPageViewer final : public report::ReportViewer {
public:
    void show(const report::ReportDocument& document) override
    {
        report::ReportPreview preview(document);
        preview.resize(1000, 700);
        auto* pages = preview.findChild<report::ReportPageView*>();
        // The pages come once the report is laid out, some lines a turn; the first paint with them counts.
        PaintSeen painted([pages] { return pages->pageCount() > 0; });
        pages->viewport()->installEventFilter(&painted);
        preview.show();
        until([&] { return painted.seen; });
        ++shown;
        lines = 0;
        for (const report::ReportSection& s : document.sections)
            lines += int(s.lines.size());
        preview.hide();
    }
    int shown = 0;
    int lines = 0;
};

const QList<int> widths{16, 7, 8, 7, 8, 9, 15, 8, 10, 10, 6};

QString ms(const std::vector<double>& v)
{
    return QString::number(median(v), 'f', 0);
}

// Even repetitions run the engine first, odd ones the bare side, so that neither always finds the caches warm.
template <typename Engine, typename Plain>
void takeTurns(int r, const Engine& engineTurn, const Plain& bareTurn)
{
    if (r % 2 == 0) {
        engineTurn();
        bareTurn();
    } else {
        bareTurn();
        engineTurn();
    }
}

void line(QTextStream& out, const QString& what, const Side& engine, const Side& bare)
{
    out << tableLine({what, QString::number(engine.rows), ms(engine.ms), ms(engine.stall), ms(engine.stallCpu),
                         ms(engine.stallWait), engine.worstText(), ms(bare.ms), ms(bare.stall),
                         QString::number(bare.worst(), 'f', 0),
                         QString::number(median(engine.ms) / std::max(1.0, median(bare.ms)), 'f', 2)},
        widths);
    out.flush();
}

void run(const QString& locator, QTextStream& out, int reps)
{
    QTemporaryDir settings;
    SettingsStore::setRootFolder(settings.path());
    admin::ModGlobal::clear();
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInUserName(QStringLiteral("Bench.Kasse"));
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    admin::ModGlobal::setCurrentComputerID(1);
    SilentPrompter prompter;
    admin::modDataAccess data(prompter);
    Bare bare(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);
    Heartbeat beat;

    out << "load " << loadNow() << "\n";
    out << tableLine({"window", "rows", "ms", "stall", "its cpu", "its wait", "worst", "bare ms", "bare stall", "bare worst", "ratio"},
        widths);

    // The workstation's price list: the read on its worker, the list in its window.
    {
        client::ThreadedEngineCalls calls;
        client::PhoneInfoWindow window;
        window.show();
        auto* list = window.findChild<QTreeView*>(QStringLiteral("PrefixList"));
        PaintSeen painted;
        list->viewport()->installEventFilter(&painted);
        const BareQuery q{"SELECT Description, Prefix, PricePerMinute FROM Tbl_IPPhone ORDER BY Description ASC NULLS "
                          "FIRST", {}};
        Side engine, plain;
        QTreeWidget bareList;
        bareList.setRootIsDecorated(false);
        bareList.resize(460, 420);
        bareList.show();
        for (int r = 0; r < reps; ++r) {
            const auto engineTurn = [&] {
                window.renderPrefixList(ResultTable());
                settle();
                beat.start();
                QElapsedTimer t;
                t.start();
                auto prefixes = std::make_shared<ResultTable>();
                bool shown = false;
                calls.run([prefixes, locator] { client::ClientEngine::createEngine()->getPrefixListForClientInfo(*prefixes, locator); },
                    [&, prefixes] {
                        window.renderPrefixList(*prefixes);
                        shown = true;
                        painted.seen = false;
                    });
                // The paint may come in the same turn of the event loop as the rows.
                until([&] { return shown && painted.seen; });
                engine.add(msSince(t), beat);
                engine.rows = list->model()->rowCount();
            };
            const auto bareTurn = [&] {
                bareList.clear();
                settle();
                beat.start();
                QElapsedTimer t;
                t.start();
                QList<QTreeWidgetItem*> items;
                for (const QStringList& row : bareTexts(bare, q))
                    items.append(new QTreeWidgetItem(row));
                bareList.addTopLevelItems(items);
                QCoreApplication::processEvents();
                plain.add(msSince(t), beat);
                plain.rows = bareList.topLevelItemCount();
            };
            takeTurns(r, engineTurn, bareTurn);
        }
        line(out, QStringLiteral("price list"), engine, plain);
    }

    // The counter's customer search: the read on the counter's worker, the rows in the search grid.
    {
        ListBench bench(ListBench::DialogsOnly{});
        admin::ListWindow& grid = bench.windows().window(admin::searchFormName());
        admin::frmListWindow widget(grid);
        widget.resize(1000, 600);
        widget.show();
        const BareQuery q{"SELECT ID, LastName, FirstName FROM Tbl_Users WHERE LastName LIKE 'Muster%' ORDER BY "
                          "LastName, FirstName", {}};
        Side engine, plain;
        for (int r = 0; r < reps; ++r) {
            const auto engineTurn = [&] {
                admin::renderUserSearch({}, bench.services());
                settle();
                beat.start();
                QElapsedTimer t;
                t.start();
                const QStringList found =
                    data.dbSearchUsers(QStringLiteral("Muster"), QString()).value_or(QStringList());
                admin::renderUserSearch(found, bench.services());
                settle();
                // The settling's own quiet turns are no part of the work.
                engine.add(msSince(t), beat);
                engine.rows = grid.list().writtenRows();
            };
            const auto bareTurn = [&] {
                settle();
                beat.start();
                QElapsedTimer t;
                t.start();
                std::vector<QStringList> cells{{QStringLiteral("User ID"), QStringLiteral("Nachname"), QStringLiteral("Vorname")}};
                for (QStringList& row : bareTexts(bare, q))
                    cells.push_back(std::move(row));
                plain.rows = int(cells.size()) - 1;
                bareShowMs(std::move(cells));
                plain.add(msSince(t), beat);
            };
            takeTurns(r, engineTurn, bareTurn);
        }
        line(out, QStringLiteral("customer search"), engine, plain);
    }

    // The computer's log as a report: read and made on the counter's worker, the preview until its first page.
    {
        FirstPageViewer viewer;
        admin::reports::CounterReports reports(viewer, prompter, admin::reports::standardLayouts(), [locator] { return locator; });
        const BareQuery q{"SELECT l.DateLoggedIn, l.DateLoggedOut, l.AccountID FROM Tbl_ComputerLog l WHERE "
                          "l.DateLoggedIn BETWEEN '2000-01-01 00:00:00' AND '2030-12-31 00:00:00' AND l.DateLoggedOut "
                          "BETWEEN '2000-01-01 00:00:00' AND '2030-12-31 00:00:00' AND l.ComputerID = 1", {}};
        Side engine, plain;
        for (int r = 0; r < reps; ++r) {
            const auto engineTurn = [&] {
                settle();
                beat.start();
                QElapsedTimer t;
                t.start();
                reports.printComputerLog(QStringLiteral("1/1/2000 0:00:00"), QStringLiteral("12/31/2030 0:00:00"));
                engine.add(msSince(t), beat);
                engine.rows = viewer.lines;
            };
            const auto bareTurn = [&] {
                settle();
                beat.start();
                QElapsedTimer t;
                t.start();
                plain.rows = int(bareTexts(bare, q).size());
                QCoreApplication::processEvents();
                plain.add(msSince(t), beat);
            };
            takeTurns(r, engineTurn, bareTurn);
        }
        line(out, QStringLiteral("log preview"), engine, plain);
    }
    out << "load " << loadNow() << "\n";
}

// The workstation's client runs in a session of its own (the runner's service starts it), the counter in the
// desktop's session: the scheduler shares the processors among sessions first, so another session's busy work
// does not stand in line beside the window thread as its peer. Run from a shell beside such work, the bench would.
// Returns the status of the bench run again in a session of its own, or nothing where it is one already.
std::optional<int> inOwnSession(char* argv[])
{
    if (::getsid(0) == ::getpid())
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("stallbench: fork");
        return 1;
    }
    if (child == 0) {
        if (::setsid() < 0) {
            std::perror("stallbench: setsid");
            ::_exit(1);
        }
        // A Ctrl+C reaches the caller's session only: the bench ends with the caller as it would have there.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        if (::getppid() != parent)
            ::_exit(1);
        ::execv("/proc/self/exe", argv);
        std::perror("stallbench: exec");
        ::_exit(1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const QStringList args = arguments(argc, argv);
    const bool sharedSession = args.contains(QStringLiteral("--shared-session"));
    if (!sharedSession) {
        if (const std::optional<int> status = inOwnSession(argv))
            return *status;
    }
    const int reps = intOption(args, QStringLiteral("--reps"), 3);
    return listBenchMain(argc, argv, QStringLiteral("%1 prefixes, customers and log rows").arg(rows), fill,
        [reps, sharedSession](const QString& locator, QTextStream& out) {
            out << (sharedSession ? "session: the caller's (--shared-session)\n"
                                  : "session: its own, as the runner starts the client\n");
            out << "ms = from the command to the rows shown (the price list painted, the search grid settled, the "
                   "preview's first page painted); stall = the longest gap of a 5 ms heartbeat on the window thread "
                   "meanwhile (goal <= 100 ms), its cpu = the window thread's processor time within that gap, its wait = the time within it the thread was "
                   "ready but waited for a processor; bare = the same rows by one SELECT through the bare client library, "
                   "waited for on the window thread, their texts shown at once in a plain Qt widget (the report: the "
                   "raw rows only); ratio = ms against bare ms; medians of " << reps << ", worst = the longest stall of all (its cpu/its wait)\n";
            run(locator, out, reps);
        });
}
