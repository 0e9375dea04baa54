#pragma once

// What the list benchmarks share: the counter's list windows as a benchmark drives them, the stall measure, the
// table of figures, a main that runs a benchmark on SQLite and then on PostgreSQL, filling by the database itself,
// and the anchors: the same statements through the bare sqlite3 API / libpq on a kept connection.

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/OrdersOnDesk.h"
#include "admin/lists/RenderFrame.h"
#include "admin/lists/SalesLists.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmProgress.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "engine/Registration.h"
#include "platform/Database.h"
#include "platform/StatementObserver.h"
#include "platform/ObjectFactory.h"
#include "schema/Schema.h"
#include "testsupport/PgTestCluster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cafe::bench {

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

    admin::ListWindows& windows() { return m_windows; }
    admin::ProgressWindow& progress() { return m_progress; }
    Prompter& prompter() { return m_prompter; }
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

// Modal windows come up, paint once and are closed at once.
class BenchScreen final : public admin::SalesWindows {
public:
    explicit BenchScreen(admin::ListWindows& windows) : m_windows(windows) {}
    void showModal(admin::ListWindow& window) override
    {
        admin::frmListWindow widget(window);
        widget.resize(1000, 600);
        widget.show();
        QCoreApplication::processEvents();
        shownRows = widget.list()->model()->rowCount();
        widget.hide();
        m_windows.unload(window.formName());
    }
    void showModal(admin::OrdersOnDesk&) override {}
    admin::FieldForm* dialog(const QString&) override { return nullptr; }
    void showDialogModal(const QString&) override {}
    void setHourglass(bool) override {}
    int shownRows = 0;

private:
    admin::ListWindows& m_windows;
};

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
};

// Runs fill and then the benchmark on a new SQLite cafe database, then (unless --sqlite-only) on PostgreSQL.
// QT_QPA_PLATFORM=offscreen is set when no platform is given.
inline int listBenchMain(int argc, char* argv[], const QString& what, const std::function<void(const QString&)>& fill,
    const std::function<void(const QString&, QTextStream&)>& run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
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

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A figure, its anchor and their ratio, each a median of its own repetitions.
inline void printRatio(QTextStream& out, const QString& what, double figure, double anchor, const QString& goal)
{
    out << tableLine({what, QString::number(figure, 'f', 3), QString::number(anchor, 'f', 3),
                         QString::number(anchor > 0 ? figure / anchor : 0, 'f', 2) + QLatin1Char('x'), goal},
        {44, 12, 12, 8, 8});
    out.flush();
}

// The value of an option "--name N" (at least 1), or the fallback.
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

// ---- the bare client libraries -------------------------------------------------------------------------------

struct Statement {
    QString sql;
    QVariantList values;
};

inline std::mutex observedMutex;
inline std::vector<Statement> observed;

inline void observe(const QString& sql, const QVariantList& values)
{
    std::lock_guard lock(observedMutex);
    observed.push_back({sql, values});
}

// The statements one call makes.
inline std::vector<Statement> statementsOf(const std::function<void()>& call)
{
    {
        std::lock_guard lock(observedMutex);
        observed.clear();
    }
    StatementObserver::set(observe);
    call();
    StatementObserver::set(nullptr);
    std::lock_guard lock(observedMutex);
    return observed;
}

// "?" placeholders as PostgreSQL's $1, $2 ... (the statements hold no "?" inside quotes).
inline QByteArray numbered(const QString& sql)
{
    QString out;
    int n = 0;
    for (const QChar c : sql)
        out += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
    return out.toUtf8();
}

class BareSqlite {
public:
    explicit BareSqlite(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~BareSqlite() { sqlite3_close(m_db); }

    // Runs the statements, each value of each row fetched as text as the shell does, and thrown away.
    void run(const std::vector<Statement>& statements)
    {
        for (const Statement& s : statements) {
            const QByteArray sql = s.sql.toUtf8();
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr);
            for (int i = 0; i < s.values.size(); ++i) {
                const QVariant& v = s.values[i];
                if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                    || v.typeId() == QMetaType::Bool)
                    sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(stmt, i + 1, v.toDouble());
                else if (v.isValid()) {
                    const QByteArray t = v.toString().toUtf8();
                    sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                } else
                    sqlite3_bind_null(stmt, i + 1);
            }
            const int columns = sqlite3_column_count(stmt);
            std::size_t bytes = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < columns; ++c)
                    bytes += sqlite3_column_text(stmt, c) ? std::size_t(sqlite3_column_bytes(stmt, c)) : 0;
            sqlite3_finalize(stmt);
            m_sink += bytes;
        }
    }

    // One UPDATE and its COMMIT.
    void book(qint64 account)
    {
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - ? WHERE ID = ?", -1, &stmt,
            nullptr);
        sqlite3_bind_double(stmt, 1, 0.01);
        sqlite3_bind_int64(stmt, 2, account);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db = nullptr;
    std::size_t m_sink = 0;
};

class BarePg {
public:
    explicit BarePg(const QString& locator) : m_conn(PQconnectdb(locator.toUtf8().constData())) {}
    ~BarePg() { PQfinish(m_conn); }

    void run(const std::vector<Statement>& statements)
    {
        for (const Statement& s : statements) {
            std::vector<QByteArray> texts;
            std::vector<const char*> values;
            for (const QVariant& v : s.values) {
                texts.push_back(v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "true" : "false")
                                                               : v.toString().toUtf8());
                values.push_back(v.isValid() ? texts.back().constData() : nullptr);
            }
            for (std::size_t i = 0; i < values.size(); ++i) // texts may have moved while growing
                values[i] = s.values[int(i)].isValid() ? texts[i].constData() : nullptr;
            PGresult* r = PQexecParams(m_conn, numbered(s.sql).constData(), int(values.size()), nullptr,
                values.data(), nullptr, nullptr, 0);
            std::size_t bytes = 0;
            const int rows = PQntuples(r);
            const int columns = PQnfields(r);
            for (int row = 0; row < rows; ++row)
                for (int c = 0; c < columns; ++c)
                    bytes += std::size_t(PQgetlength(r, row, c));
            PQclear(r);
            m_sink += bytes;
        }
    }

    void book(qint64 account)
    {
        const QByteArray id = QByteArray::number(account);
        const char* values[] = {"0.01", id.constData()};
        PQclear(PQexecParams(m_conn, "UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - $1 WHERE ID = $2", 2,
            nullptr, values, nullptr, nullptr, 0));
    }

private:
    PGconn* m_conn;
    std::size_t m_sink = 0;
};

// The anchor of a backend: the bare client library on a kept connection.
class Bare {
public:
    Bare(const QString& locator, bool pg)
    {
        if (pg)
            m_pg = std::make_unique<BarePg>(locator);
        else
            m_sqlite = std::make_unique<BareSqlite>(locator);
    }
    void run(const std::vector<Statement>& statements) { m_pg ? m_pg->run(statements) : m_sqlite->run(statements); }
    void book(qint64 account) { m_pg ? m_pg->book(account) : m_sqlite->book(account); }

private:
    std::unique_ptr<BareSqlite> m_sqlite;
    std::unique_ptr<BarePg> m_pg;
};

// Each view read and rendered twice into its window captioned with the view's name: one line per view with the
// first read, both renders, the longest stall, the anchor (the engine's statements of the read through the bare
// client library on a kept connection), the first load (read and render) as a multiple of it, and the peak memory.
inline void measureTwice(ListBench& bench, const QString& locator, std::initializer_list<ListView> views,
    QTextStream& out)
{
    const QList<int> widths{14, 7, 9, 10, 9, 11, 9, 7, 8};
    out << tableLine({"view", "rows", "read ms", "render ms", "stall ms", "2nd render", "bare ms", "load/x",
                         "peak MB"},
        widths);
    Bare bare(locator, Database::open(locator).backend() == Database::Backend::PostgreSQL);
    for (const ListView& view : views) {
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        double renderMs[2] = {0, 0};
        double readMs = 0;
        qint64 stall = 0;
        int rows = 0;
        std::vector<Statement> statements;
        for (int pass = 0; pass < 2; ++pass) {
            ResultTable rs;
            QElapsedTimer t;
            if (pass == 0) {
                // The observer only copies the one statement of the read.
                statements = statementsOf([&] {
                    t.start();
                    view.read(*engine, locator, rs);
                    readMs = t.nsecsElapsed() / 1e6;
                });
            } else {
                view.read(*engine, locator, rs);
            }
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
        QElapsedTimer t;
        t.start();
        bare.run(statements);
        const double bareMs = t.nsecsElapsed() / 1e6;
        out << tableLine({QString::fromLatin1(view.name), QString::number(rows), QString::number(readMs, 'f', 1),
                             QString::number(renderMs[0], 'f', 1), QString::number(stall),
                             QString::number(renderMs[1], 'f', 1), QString::number(bareMs, 'f', 1),
                             QString::number(bareMs > 0 ? (readMs + renderMs[0]) / bareMs : 0, 'f', 2),
                             QString::number(peakKilobytes() / 1024.0, 'f', 0)},
            widths);
        out.flush();
    }
}

} // namespace cafe::bench
