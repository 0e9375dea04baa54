// The counter's customers list and computer-usage log on 100,000 rows each: engine read and render, longest
// stall of the event loop during the render, peak memory, and a second render of the same view. Prints figures;
// run it on a release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/GeneralLogRenderer.h"
#include "admin/lists/UsersRenderer.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmProgress.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "engine/Registration.h"
#include "engine/Schema.h"
#include "platform/Database.h"
#include "platform/ObjectFactory.h"
#include "testsupport/PgTestCluster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/ListBenchSupport.h"

using namespace cafe;
using namespace cafe::bench;
using namespace std::chrono_literals;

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

struct View {
    const char* name;
    const char* form;
    std::function<void(DataAccessInterface&, const QString&, ResultTable&)> read;
    std::function<void(ResultTable&, admin::RenderServices&)> render;
};

void run(const char* backend, const QString& locator, QTextStream& out)
{
    out << "\n" << backend << ": filling " << customers << " customers and " << logRows << " log rows ... "
        << Qt::flush;
    QElapsedTimer fillTime;
    fillTime.start();
    fill(locator);
    out << fillTime.elapsed() << " ms\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("view"), -14)
               .arg(QStringLiteral("rows"), 7)
               .arg(QStringLiteral("read ms"), 9)
               .arg(QStringLiteral("render ms"), 10)
               .arg(QStringLiteral("stall ms"), 9)
               .arg(QStringLiteral("2nd render"), 11)
               .arg(QStringLiteral("peak MB"), 8);

    SystemClock clock;
    SilentPrompter prompter;
    Panels panels;
    admin::ListWindows windows;
    admin::ProgressWindow progress(clock, panels);
    admin::frmProgress progressWindow(progress);
    std::unique_ptr<admin::frmListWindow> widget;
    QObject::connect(&windows, &admin::ListWindows::loaded, [&](admin::ListWindow* w) {
        widget = std::make_unique<admin::frmListWindow>(*w);
        widget->resize(1000, 600);
        QObject::connect(w, &admin::ListWindow::showRequested, widget.get(), [&](bool) { widget->show(); });
    });
    QObject::connect(&windows, &admin::ListWindows::unloading, [&](admin::ListWindow*) { widget.reset(); });
    admin::RenderServices services{prompter, clock, progress, panels, windows, [] { QCoreApplication::processEvents(); }};

    // The lateness of a 10 ms timer tells how long the event loop stood still.
    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    auto tick = clock.every(10ms, [&] {
        worstGap = std::max(worstGap, sinceTick.elapsed());
        sinceTick.restart();
    });

    const View views[] = {
        {"customers", "frmUsers",
            [](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getUsers(db, 0, rs); },
            [](ResultTable& rs, admin::RenderServices& s) { admin::renderUsers(rs, s); }},
        {"computer log", "frmGeneralLog",
            [](DataAccessInterface& e, const QString& db, ResultTable& rs) { e.getComputerLog(db, 0, rs); },
            [](ResultTable& rs, admin::RenderServices& s) { admin::renderGeneralLog(rs, admin::computerLogView(), s); }},
    };
    for (const View& view : views) {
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
            admin::ListWindow& w = windows.window(QString::fromLatin1(view.form));
            w.setCaption(QString::fromLatin1(view.name));
            QCoreApplication::processEvents();
            worstGap = 0;
            sinceTick.restart();
            t.restart();
            view.render(rs, services);
            QCoreApplication::processEvents(); // the first paint of the filled list
            renderMs[pass] = t.nsecsElapsed() / 1e6;
            stall = std::max({stall, worstGap, sinceTick.elapsed()});
            if (widget && widget->list()->model()->rowCount() != rows)
                out << "  (list shows " << widget->list()->model()->rowCount() << " rows)\n";
        }
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(QString::fromLatin1(view.name), -14)
                   .arg(rows, 7)
                   .arg(readMs, 9, 'f', 1)
                   .arg(renderMs[0], 10, 'f', 1)
                   .arg(double(stall), 9, 'f', 0)
                   .arg(renderMs[1], 11, 'f', 1)
                   .arg(peakKilobytes() / 1024.0, 8, 'f', 0);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    KolmDataEngine::registerClasses();
    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("Cafe.db"));
    engine::Schema::createCafeDatabase(sqlite, 1, QStringLiteral("Benchcafe"));
    run("SQLite", sqlite, out);
    if (!app.arguments().contains(QStringLiteral("--sqlite-only"))) {
        const QString pg = test::PgTestCluster::instance().createDatabase();
        engine::Schema::createCafeDatabase(pg, 1, QStringLiteral("Benchcafe"));
        run("PostgreSQL", pg, out);
    }
    return 0;
}
