// The counter's telephone prefix and computer lists on 100,000 prefixes and 5,000 computers, through the whole
// counter (main window, commands, engine, list window): the load from the command to the rows shown and their columns
// fitted against one SELECT of the same rows through the bare sqlite3 API / libpq on a kept connection (the prefixes
// against it plus the same texts in a plain table view until its first paint; also the read through the counter's
// worker against the SELECT, and the render's processor time against the plain view's), the export of every
// computer name, and the delete of 1,000 selected prefixes against one bare set DELETE of as many (the faster of its
// bare forms); the longest stall of the event loop and the peak memory, on SQLite and PostgreSQL. --turns N takes
// the prefix load N times in turns (5 by default). Prints figures; run it on a release build (QT_QPA_PLATFORM=offscreen
// is set when no platform is given).

#include "bench/ListBenchSupport.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "common/SettingsStore.h"
#include "platform/Database.h"

#include <QAction>
#include <QTimer>

#include <utility>

using namespace cafe;
using namespace cafe::bench;

namespace {

constexpr int prefixes = 100000;
constexpr int computers = 5000;
constexpr int deleted = 1000;

void fill(const QString& locator)
{
    Database db = Database::open(locator);
    Transaction tx(db);
    for (int i = 0; i < prefixes; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                               "VALUES (?, ?, ?, ?)"),
            {QStringLiteral("00%1").arg(i + 1000), 0.01 * (i % 50 + 1), 0.005 * (i % 50 + 1),
                QStringLiteral("Ziel %1").arg(i, 6, 10, QLatin1Char('0'))});
    for (int i = 0; i < computers; ++i)
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, Enabled) "
                               "VALUES (?, 'x86', '3 GHz', '8 GB', '256 GB', ?)"),
            {QStringLiteral("PC%1").arg(i + 1, 5, 10, QLatin1Char('0')), i % 7 != 0});
    tx.commit();
}

// Says yes to every question and saves the export where it is told.
class BenchPrompter final : public Prompter {
public:
    Answer ask(const Question& q) override
    {
        return q.answers().contains(Answer::Yes) ? Answer::Yes : q.defaultAnswer();
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return exportFile; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }
    QString exportFile;
};

// The longest time the event loop stood still, by a 10 ms timer's lateness.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, m_since.restart());
        });
        m_timer.start();
    }
    void start()
    {
        QCoreApplication::processEvents();
        m_worst = 0;
        m_since.restart();
    }
    qint64 worst() const { return std::max(m_worst, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
};

// Until the event loop finds nothing more to do.
void settle()
{
    settleEvents(100000);
}

// The delete's anchor: as many of the last prefixes in the list's order deleted by one bare statement over the set of
// their IDs in one transaction on the kept connection, in the given form of a set; its milliseconds.
double bareSetDelete(Bare& kept, const QString& locator, int count, SetForm form)
{
    // Past the rows the counter deletes next, which the list shows first.
    const ResultTable next = Database::open(locator).query(
        QStringLiteral("SELECT ID FROM Tbl_IPPhone ORDER BY Description DESC LIMIT %1").arg(count));
    std::vector<long long> ids;
    for (int row = 0; row < next.rowCount(); ++row)
        ids.push_back(next.value(row, 0).toLongLong());
    const BareQuery remove = inSet(kept.pg(), "DELETE FROM Tbl_IPPhone WHERE ID IN (", ids, {}, form);
    static bool said = false;
    if (!std::exchange(said, true))
        *anchorOutput() << "anchor: BEGIN; DELETE FROM Tbl_IPPhone WHERE ID IN (" << next.rowCount() << " IDs); COMMIT, the "
                        << "set " << setFormText(kept.pg()) << "\n";
    QElapsedTimer t;
    t.start();
    kept.begin();
    kept.exec(remove);
    kept.commit();
    return msSince(t);
}

void run(const QString& locator, QTextStream& out)
{
    QTemporaryDir settings;
    SettingsStore::setRootFolder(settings.path());
    admin::ModGlobal::clear();
    admin::ModGlobal::setDataBasePath(locator);
    admin::ModGlobal::setLoggedInUserName(QStringLiteral("Bench.Kasse"));
    admin::ModGlobal::setLoggedInSecurityLevel(0);
    BenchPrompter prompter;
    prompter.exportFile = settings.filePath(QStringLiteral("computer.txt"));
    admin::modDataAccess data(prompter);
    SystemClock clock;
    StallMeter stall;
    {
        admin::CounterMain counter(prompter, data, clock);
        admin::CounterOperations operations(counter, prompter);
        counter.start();
        admin::modGeneral& general = counter.general();
        Bare kept(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);

        const QList<int> widths{22, 8, 10, 10, 10, 7, 9, 8};
        out << tableLine({"step", "rows", "bare ms", "paint ms", "load ms", "ratio", "stall ms", "peak MB"}, widths);
        out << "  (paint: to the first paint of the rows; load: until the columns are fitted to every row, which the "
               "list does in slices after the first paint; ratio: load / bare, goal <= 2x)\n";
        // The longest stall within the counter's own steps since the last line: the anchors run on this thread too.
        qint64 stepStall = 0;
        double paintMs = 0;
        auto line = [&](const char* step, int rows, double bare, double ms) {
            out << tableLine({QString::fromLatin1(step), QString::number(rows),
                                 bare > 0 ? QString::number(bare, 'f', 1) : QString(),
                                 QString::number(std::exchange(paintMs, 0), 'f', 1), QString::number(ms, 'f', 1),
                                 bare > 0 ? QString::number(ms / bare, 'f', 2) : QString(),
                                 QString::number(std::exchange(stepStall, 0)),
                                 QString::number(peakKilobytes() / 1024.0, 'f', 0)},
                widths);
        };
        // A step's milliseconds until its rows are painted and, for a list, its columns fitted to them all.
        auto measure = [&](const std::function<void()>& step, const char* form = nullptr) {
            stall.start();
            QElapsedTimer t;
            t.start();
            step();
            QCoreApplication::processEvents(); // the first paint of the rows
            paintMs = t.nsecsElapsed() / 1e6;
            const auto* shown = form ? counter.window().findChild<admin::frmListWindow*>(QString::fromLatin1(form))
                                     : nullptr;
            while (shown && shown->isFitting() && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            const double ms = t.nsecsElapsed() / 1e6;
            stepStall = std::max(stepStall, stall.worst());
            return ms;
        };
        auto rows = [&](const char* form) { return counter.windows().window(QString::fromLatin1(form)).list().writtenRows(); };

        {
            // The whole load, the read through the counter's worker, the engine's read on this thread and the bare
            // SELECT take turns, each turn starting with the next, medians of each. What the load spends besides the
            // worker's read (render, paint and fitting the columns) is taken by processor time on this thread.
            const BareQuery select{"SELECT ID, Prefix, PricePerMinute, ProviderPricePerMinute, Description "
                                   "FROM Tbl_IPPhone ORDER BY Description", {}};
            auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
            // The load's processor time on this thread is its render, paint and fitting (the worker reads), the
            // bare SELECT's is its read: a figure that a busy machine or the worker's hand-over does not blur as it
            // does the difference of two medians of wall time.
            std::vector<double> loadCpuMs;
            std::vector<double> bareCpuMs;
            std::vector<double> plainCpuMs;
            auto onThisThread = [](std::vector<double>& cpu, const std::function<double()>& step) {
                const double before = threadCpuMs();
                const double ms = step();
                cpu.push_back(threadCpuMs() - before);
                return ms;
            };
            // The render's anchor: the texts the window shows (from a first load, untimed) in a plain table view
            // over a plain model until its first paint.
            measure([&] { general.showPhoneNumbers(); }, "frmPhoneNumbers");
            const std::vector<QStringList> shownTexts =
                listTexts(counter.windows().window(QStringLiteral("frmPhoneNumbers")).list());
            settle();
            const std::vector<std::function<double()>> ways{
                [&] { return onThisThread(loadCpuMs, [&] { return measure([&] { general.showPhoneNumbers(); }, "frmPhoneNumbers"); }); },
                [&] { return timedMs([&] { data.dbGetPhoneNumbers(); }); },
                [&] { return timedMs([&] { engine->getPhoneNumbers(locator, 0); }); },
                [&] { return onThisThread(bareCpuMs, [&] { return anchorMs(kept, select, 1); }); },
                [&] { return onThisThread(plainCpuMs, [&] { return bareShowMs(shownTexts); }); }};
            std::vector<std::vector<double>> ms(ways.size());
            const int turns = intOption(QCoreApplication::arguments(), QStringLiteral("--turns"), 5);
            for (int turn = 0; turn < turns; ++turn) {
                for (std::size_t i = 0; i < ways.size(); ++i) {
                    const std::size_t way = (std::size_t(turn) + i) % ways.size();
                    ms[way].push_back(ways[way]());
                }
            }
            const double load = median(ms[0]);
            const double read = median(ms[1]);
            const double bare = median(ms[3]);
            const double plain = median(ms[4]);
            line("prefixes", rows("frmPhoneNumbers"), bare + plain, load);
            out << "  prefixes, medians of " << turns << ": the load " << ratioText(load, bare + plain, QStringLiteral("<= 2x"))
                << " of the bare SELECT plus the same texts in a plain view until its first paint ("
                << QString::number(bare, 'f', 1) << " + " << QString::number(plain, 'f', 1) << " ms)"
                << "; the read through the counter's worker " << QString::number(read, 'f', 1) << " ms, "
                << ratioText(read, bare, QStringLiteral("<= 1.5x")) << "; the engine's read on this thread "
                << QString::number(median(ms[2]), 'f', 1) << " ms, " << ratioText(median(ms[2]), bare, QString())
                << " (render, paint and fitting by processor time below: the load less the read in wall time is no "
                   "figure on a shared machine)\n";
            const double restCpu = median(loadCpuMs);
            const double bareCpu = median(bareCpuMs);
            const double plainCpu = median(plainCpuMs);
            out << "  prefixes, processor time on the counter's thread, medians of " << turns << ": render, paint and "
                << "fitting " << QString::number(restCpu, 'f', 1) << " ms against the same texts' plain view until its "
                << "first paint " << QString::number(plainCpu, 'f', 1) << " ms, " << ratioText(restCpu, plainCpu, QString())
                << " (the bare SELECT's " << QString::number(bareCpu, 'f', 1) << " ms)\n";
        }
        for (int pass = 0; pass < 2; ++pass) {
            const double bare = anchorMs(kept, {"SELECT ID, ComputerName, Processor, Clock, RAM, HD, Enabled, "
                "CASE WHEN ClientOutOfOrder OR SeatOutOfOrder THEN 'True' ELSE 'False' END "
                "FROM Tbl_Computer ORDER BY ComputerName", {}}, 1);
            const double ms = measure([&] { general.showAllComputers(); }, "frmComputers");
            line(pass ? "computers (again)" : "computers", rows("frmComputers"), bare, ms);
        }
        const double exportMs = measure([&] {
            counter.window().findChild<QAction*>(QStringLiteral("mnuExportList"))->trigger();
        });
        line("computer export", rows("frmComputers"), 0, exportMs);

        // The rows are selected as a person would select them, once the list has settled: what the load left
        // queued (the columns fitted to the texts of 100,000 rows, a slice at a time) is not the delete's.
        settle();
        // The counter's delete of the first rows shown and the anchor's of the next take turns, each first every
        // other time, so that neither finds the pages the other warmed; the medians of three.
        // The set's two bare forms take turns too; the faster one's median is the anchor.
        std::vector<double> deleteMs;
        std::vector<double> anyMs;
        std::vector<double> joinedMs;
        for (int turn = 0; turn < 4; ++turn) {
            const SetForm form = turn / 2 % 2 ? SetForm::Joined : SetForm::Any;
            std::vector<double>& bareMs = form == SetForm::Joined ? joinedMs : anyMs;
            if (turn % 2 == 1)
                bareMs.push_back(bareSetDelete(kept, locator, deleted, form));
            counter.windows().window(QStringLiteral("frmPhoneNumbers")).list().setSelection(0, deleted - 1);
            deleteMs.push_back(measure(
                [&] { operations.dispatch().call(QStringLiteral("frmPhoneNumbers.mnuDeleteSelected_Click")); }));
            if (turn % 2 == 0)
                bareMs.push_back(bareSetDelete(kept, locator, deleted, form));
        }
        const auto [bareMs, bareForm] = fasterForm(kept.pg(), anyMs, joinedMs);
        line("delete 1,000 prefixes", rows("frmPhoneNumbers"), bareMs, median(deleteMs));
        out << "  (the set anchor: " << bareForm << ")\n";
    }
    admin::ModGlobal::clear();
    SettingsStore::setRootFolder(QString());
}

} // namespace

int main(int argc, char* argv[])
{
    return listBenchMain(argc, argv,
        QStringLiteral("%1 prefixes and %2 computers").arg(prefixes).arg(computers), fill, run);
}
