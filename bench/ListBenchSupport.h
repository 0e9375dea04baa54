#pragma once

// What the list benchmarks share: the counter's list windows as a benchmark drives them, the stall measure, the
// table of figures, and a main that runs a benchmark on SQLite and then on PostgreSQL.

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
#include "platform/ObjectFactory.h"
#include "schema/Schema.h"
#include "testsupport/PgTestCluster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>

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
        QCoreApplication::processEvents();
        m_worstGap = 0;
        m_steps = 0;
        m_sinceTick.restart();
    }
    qint64 stall() const { return std::max(m_worstGap, m_sinceTick.elapsed()); }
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
    QElapsedTimer m_sinceTick;
    qint64 m_worstGap = 0;
    std::unique_ptr<Timer> m_tick = m_clock.every(std::chrono::milliseconds(10), [this] {
        m_worstGap = std::max(m_worstGap, m_sinceTick.elapsed());
        m_sinceTick.restart();
    });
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

// Each view read and rendered twice into its window captioned with the view's name: one line per view with the
// first read, both renders, the longest stall and the peak memory.
inline void measureTwice(ListBench& bench, const QString& locator, std::initializer_list<ListView> views,
    QTextStream& out)
{
    const QList<int> widths{14, 7, 9, 10, 9, 11, 8};
    out << tableLine({"view", "rows", "read ms", "render ms", "stall ms", "2nd render", "peak MB"}, widths);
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
        out << tableLine({QString::fromLatin1(view.name), QString::number(rows), QString::number(readMs, 'f', 1),
                             QString::number(renderMs[0], 'f', 1), QString::number(stall),
                             QString::number(renderMs[1], 'f', 1), QString::number(peakKilobytes() / 1024.0, 'f', 0)},
            widths);
    }
}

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

} // namespace cafe::bench
