// The accounts list of the counter on 100,000 accounts: engine read and render per view, longest stall of the
// event loop during the render, peak memory, and a second render of the same view. Prints figures; run it on a
// release build (QT_QPA_PLATFORM=offscreen is set when no platform is given).

#include "admin/core/ListWindow.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/StatusPanel.h"
#include "admin/lists/AccountsRenderer.h"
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

#include "bench/ListBenchSupport.h"

using namespace cafe;
using namespace cafe::bench;
using namespace std::chrono_literals;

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
    tx.commit();
}

struct View {
    const char* name;
    int mode;
};

void run(const char* backend, const QString& locator, QTextStream& out)
{
    out << "\n" << backend << ": filling " << (regular + guests + freeAccounts) << " accounts ... " << Qt::flush;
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

    for (const View& view : {View{"all", 0}, View{"free", 1}, View{"expired guests", 4}, View{"logged-in", 3}}) {
        auto engine = ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsDataAccess"));
        double renderMs[2] = {0, 0};
        double readMs = 0;
        qint64 stall = 0;
        int rows = 0;
        for (int pass = 0; pass < 2; ++pass) {
            ResultTable rs;
            QElapsedTimer t;
            t.start();
            engine->getAccounts(locator, 0, rs, view.mode, view.mode == 3);
            if (pass == 0)
                readMs = t.nsecsElapsed() / 1e6;
            rows = rs.rowCount();
            admin::ListWindow& w = windows.window(QStringLiteral("frmAccounts"));
            w.setCaption(QString::fromLatin1(view.name));
            QCoreApplication::processEvents();
            worstGap = 0;
            sinceTick.restart();
            t.restart();
            admin::renderAccounts(rs, services);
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
