#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/PollRetry.h"
#include "admin/core/UnlockApplication.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmListWindow.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewOrder.h"
#include "admin/windows/frmProgress.h"
#include "admin/windows/frmUnlockApplication.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "platform/ObjectFactory.h"
#include "platform/PasswordHash.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/WaitFor.h"
#include "CounterDatabase.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace cafe::admin {
namespace {

// A computer and an order of it that is neither done nor paid.
void addOpenOrder(const QString& locator)
{
    Database db = Database::open(locator);
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC01')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, Done, Payed) VALUES (1, 1, FALSE, FALSE)"));
}

// A small cafe database with a few accounts, one open order, and the counter logged in on it.
class CounterWindowsTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, FirstName) VALUES ('Muster', 'Max')"));
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, "
                                   "CurrentRate, AllowPhoneCalls, LoggedIn) VALUES (1, ?, 'FLAT', ?, 0.05, ?, ?)"),
                {QStringLiteral("max%1").arg(i), 12.5 * i, i % 2 == 1, i == 1});
    }
};

TEST_F(CounterWindowsTest, TheAccountsListOpensInTheFrameFromTheOnlineUsersButton)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    EXPECT_EQ(counter.window().windowTitle(), QStringLiteral("Zorvane Administrations Kit [Max.Muster @ Cafe Central]"));
    auto* online = counter.window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers"));
    ASSERT_NE(online, nullptr);
    QTest::mouseClick(online, Qt::LeftButton);
    auto* list = counter.window().findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 1);
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_FALSE(list->isColumnHidden(2));
    ASSERT_EQ(counter.window().mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = counter.window().mdiArea()->subWindowList().first();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(sub->windowTitle().startsWith(QStringLiteral("Eingeloggte User [1] Letzte Aktualisierung [")));

    // Closed by its title bar: unloaded, and the next command loads a fresh one.
    sub->close();
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    QTest::mouseClick(online, Qt::LeftButton);
    EXPECT_TRUE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    prompter.expectEmpty();
}

TEST_F(CounterWindowsTest, ProgressWindowTakesEscAsCancelAndIgnoresItsCloseBox)
{
    CounterMain counter(prompter, data, clock);
    ProgressWindow& progress = counter.progress();
    ASSERT_TRUE(progress.begin());
    progress.show();
    frmProgress& window = counter.progressWindow();
    EXPECT_TRUE(window.isVisible());

    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(progress.getCancel());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(progress.getCancel());
    EXPECT_TRUE(window.isVisible());
    progress.end();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CounterWindowsTest, UnlockDialogHasOnlyOneWayOut)
{
    CounterMain counter(prompter, data, clock);
    counter.presenter().setEnabled(false);
    UnlockApplication unlock(counter.presenter(), prompter);
    frmUnlockApplication dialog(unlock);
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtUserName"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("Max.Muster"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QCloseEvent close;
    QCoreApplication::sendEvent(&dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(counter.presenter().isEnabled());
}

TEST_F(CounterWindowsTest, LockingDisablesTheFrameAndTheNoticeBlinks)
{
    addOpenOrder(path);
    CounterMain counter(prompter, data, clock);
    int unlockShown = 0;
    counter.presenter().hooks().showUnlockDialog = [&] { ++unlockShown; };
    counter.start();
    clock.advance(60000ms); // the poll reads on the worker
    ASSERT_TRUE(cafe::test::waitFor([&] { return counter.presenter().TimerBlink().isEnabled(); },
        cafe::test::ProgramWaitMs));
    clock.advance(500ms);
    EXPECT_TRUE(counter.notice().isVisible());
    EXPECT_EQ(counter.window().findChild<QLabel*>(QStringLiteral("txtQueue"))->text(), QStringLiteral("Offen: 1"));

    // A click on the notice's label acknowledges it and asks for the open orders.
    auto* label = counter.notice().findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Neue Bestellung"));
    QTest::mouseClick(&counter.notice(), Qt::LeftButton, {}, label->geometry().center());
    EXPECT_FALSE(counter.notice().isVisible());
    EXPECT_FALSE(counter.presenter().TimerBlink().isEnabled());
    ASSERT_TRUE(counter.windows().isLoaded(QStringLiteral("frmOrders")));
    EXPECT_EQ(counter.windows().window(QStringLiteral("frmOrders")).getAction(), QStringLiteral("ViewOpenOrders"));

    auto* lock = counter.window().findChild<QAction*>(QStringLiteral("MnuLockApplication"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    lock->trigger();
    EXPECT_EQ(unlockShown, 1);
    EXPECT_FALSE(counter.window().isEnabled());
    EXPECT_FALSE(counter.window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers"))->isEnabled());
}

// The status bar follows the database at the open-order poll's interval, the load's own interval left at its
// default 0: a workstation's order and a customer's login show within it.
TEST_F(CounterWindowsTest, TheStatusBarsCountsFollowTheDatabaseWithinThePollsInterval)
{
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC01')"));
    CounterMain counter(prompter, data, clock);
    counter.start();
    auto* queue = counter.window().findChild<QLabel*>(QStringLiteral("txtQueue"));
    auto* online = counter.window().findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(queue, nullptr);
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(queue->text(), QStringLiteral("Offen: 0"));
    // The login's reads run beside the window.
    EXPECT_TRUE(cafe::test::waitFor(
        [&] { return online->text() == QStringLiteral("Eingeloggte User: 1"); }, cafe::test::ProgramWaitMs))
        << online->text().toStdString();
    // The toolbar's gauges read what the status bar names: their bars alone had stood empty.
    auto* users = counter.window().findChild<QProgressBar*>(QStringLiteral("ProgressCafeLoad"));
    auto* rate = counter.window().findChild<QProgressBar*>(QStringLiteral("ProgressCurrentRate"));
    auto* ratePanel = counter.window().findChild<QLabel*>(QStringLiteral("Panel2"));
    ASSERT_TRUE(users && rate && ratePanel);
    EXPECT_EQ(users->text(), QStringLiteral("1"));
    EXPECT_FALSE(rate->text().isEmpty());
    EXPECT_EQ(ratePanel->text(), QStringLiteral("Rate: ") + rate->text());
    {
        Database db = Database::open(path);
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = TRUE WHERE UserName = 'max2'"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, Done, Payed) VALUES (1, 1, FALSE, FALSE)"));
    }
    clock.advance(60000ms); // the poll reads on the worker
    EXPECT_TRUE(cafe::test::waitFor(
        [&] { return queue->text() == QStringLiteral("Offen: 1"); }, cafe::test::ProgramWaitMs));
    EXPECT_TRUE(cafe::test::waitFor(
        [&] { return online->text() == QStringLiteral("Eingeloggte User: 2"); }, cafe::test::ProgramWaitMs));
    EXPECT_EQ(users->text(), QStringLiteral("2"));
    prompter.expectEmpty();
}

// Orders that wait when the employee logs in are counted at once, not at the poll's first tick a minute later.
TEST_F(CounterWindowsTest, TheOpenOrdersAreCountedAtLogin)
{
    addOpenOrder(path);
    CounterMain counter(prompter, data, clock);
    counter.start();
    auto* queue = counter.window().findChild<QLabel*>(QStringLiteral("txtQueue"));
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(cafe::test::waitFor(
        [&] { return queue->text() == QStringLiteral("Offen: 1"); }, cafe::test::ProgramWaitMs))
        << queue->text().toStdString();
}

// An order finished (or paid) at the counter: the count of the open orders and the new-order notice follow at once,
// not at the next poll a minute later.
TEST_F(CounterWindowsTest, TheOpenOrdersCountAndNoticeFollowAFinishedOrderAtOnce)
{
    {
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES ('PC01')"));
        for (int i = 0; i < 2; ++i)
            db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, ComputerID, Done, Payed) VALUES (1, 1, FALSE, FALSE)"));
    }
    CounterMain counter(prompter, data, clock);
    counter.start();
    auto* queue = counter.window().findChild<QLabel*>(QStringLiteral("txtQueue"));
    clock.advance(60000ms); // the poll reads on the worker
    ASSERT_TRUE(cafe::test::waitFor(
        [&] { return queue->text() == QStringLiteral("Offen: 2") && counter.presenter().TimerBlink().isEnabled(); },
        cafe::test::ProgramWaitMs));
    const QList<int> orders = {1, 2};
    for (int i = 0; i < orders.size(); ++i) {
        counter.presenter().dataAccess().dbSetDoneFlagOnOrder(orders.at(i), true, {}, counter.ordersChanged());
        const QString left = QStringLiteral("Offen: %1").arg(orders.size() - 1 - i);
        EXPECT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return queue->text() == left;
            },
            cafe::test::ProgramWaitMs))
            << queue->text().toStdString();
    }
    EXPECT_FALSE(counter.presenter().TimerBlink().isEnabled());
    EXPECT_FALSE(counter.presenter().newOrderNoticeVisible());
    prompter.expectEmpty();
}

// A new cafe database on the test's own PostgreSQL server, which the counter is pointed at; empty when the server is
// not the test's own to stop.
QString counterOnOwnPostgreSQL()
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        return {};
    const QString locator = cafe::test::PgTestCluster::instance().createDatabase();
    engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Cafe Central"));
    ModGlobal::setDataBasePath(locator);
    return locator;
}

// An orders view that finds nothing says so and leaves no orders window loaded behind the work area.
TEST_F(CounterWindowsTest, AnEmptyOrdersViewLeavesNoHiddenWindow)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    for (void (modGeneral::*show)() : {&modGeneral::showOpenOrders, &modGeneral::showAllOrders}) {
        prompter.answer(Answer::Ok);
        (counter.general().*show)();
        EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Bestellungen zum anzeigen."));
        EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmOrders")));
    }
    prompter.expectEmpty();
}

// The counter on a cafe database on PostgreSQL, with one customer logged in.
class CounterOnPostgreSQLTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        const QString locator = counterOnOwnPostgreSQL();
        if (locator.isEmpty())
            GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
        Database db = Database::open(locator);
        db.exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, FirstName) VALUES ('Muster', 'Max')"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount, CurrentRate, "
                               "LoggedIn) VALUES (1, 'max1', 'FLAT', 12.5, 0.05, TRUE)"));
    }
};

// A database server that stops answering: opening a list ends in the counter's error message within the answer
// wait (and in no word of an empty cafe), the counter takes the next click, and once the server runs again the same list opens on a new connection.
TEST_F(CounterOnPostgreSQLTest, AServerThatStopsAnsweringEndsInAMessageAndTheListOpensOnceItRuns)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    auto* online = counter.window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers"));
    ASSERT_NE(online, nullptr);
    {
        cafe::test::PausedPgServer paused(cafe::test::PgTestCluster::instance(), 2s, 60s);
        // The engine's error alone: no word that the cafe has nothing to show, and no statement.
        prompter.answer(Answer::Ok);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(online, Qt::LeftButton);
        // Within the 30 s the default wait keeps to, scaled to this wait, and generous for a loaded machine.
        EXPECT_LT(timer.elapsed(), 22000);
        ASSERT_EQ(prompter.questions().size(), 1);
        const QString told = prompter.questions().at(0).text;
        EXPECT_TRUE(told.contains(QStringLiteral("Der Datenbankserver antwortet nicht"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("statement")) || told.contains(QLatin1String("SELECT")))
            << told.toStdString();
    }
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(ModGlobal::getDataBasePath()));
    if (counter.windows().isLoaded(QStringLiteral("frmAccounts")))
        counter.window().mdiArea()->closeAllSubWindows();
    QTest::mouseClick(online, Qt::LeftButton);
    auto* list = counter.window().findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 1);
    prompter.expectEmpty();
    EXPECT_EQ(prompter.questions().size(), 1);
}

// The server stopped at a poll's tick and started again: "Offen" shows the count within seconds, by the quiet
// retry, and not a minute later at the next tick. The staff were told once.
TEST_F(CounterOnPostgreSQLTest, TheOpenOrdersCountComesBackSoonAfterTheServerDoes)
{
    AdminSettings::writeUpdateLoadInterval(3600000); // the load's own read stays out of this
    addOpenOrder(ModGlobal::getDataBasePath());
    CounterMain counter(prompter, data, clock);
    counter.start();
    auto* queue = counter.window().findChild<QLabel*>(QStringLiteral("txtQueue"));
    ASSERT_NE(queue, nullptr);
    ASSERT_TRUE(cafe::test::waitFor(
        [&] { return queue->text() == QStringLiteral("Offen: 1"); }, cafe::test::ProgramWaitMs));
    const qsizetype before = prompter.questions().size();
    {
        cafe::test::PgTestCluster::instance().stopImmediately();
        const auto again = qScopeGuard([] { cafe::test::PgTestCluster::instance().start(); });
        prompter.answer(Answer::Ok);
        clock.advance(60000ms);
        ASSERT_TRUE(cafe::test::waitFor(
            [&] { return queue->text() == QStringLiteral("Offen: ?"); }, cafe::test::ProgramWaitMs));
        ASSERT_TRUE(cafe::test::waitFor(
            [&] { return counter.presenter().TimerOrdersRetry().isEnabled(); }, cafe::test::ProgramWaitMs));
        EXPECT_EQ(prompter.questions().size(), before + 1);
    }
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(ModGlobal::getDataBasePath()));
    clock.advance(PollRetry::firstWait);
    EXPECT_TRUE(cafe::test::waitFor(
        [&] { return queue->text() == QStringLiteral("Offen: 1"); }, cafe::test::ProgramWaitMs))
        << queue->text().toStdString();
    EXPECT_EQ(prompter.questions().size(), before + 1);
    prompter.expectEmpty();
}

// A list shown with its count, read again while the server does not answer: one message in the cashier's
// language, and the list keeps its caption with its count.
TEST_F(CounterOnPostgreSQLTest, AListReadAgainWhileTheServerDoesNotAnswerKeepsItsCaption)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    auto* online = counter.window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers"));
    ASSERT_NE(online, nullptr);
    QTest::mouseClick(online, Qt::LeftButton);
    ASSERT_TRUE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    const QString shown = counter.windows().window(QStringLiteral("frmAccounts")).caption();
    ASSERT_TRUE(shown.contains(QLatin1Char('['))) << shown.toStdString();
    const qsizetype before = prompter.questions().size();
    {
        cafe::test::PausedPgServer paused(cafe::test::PgTestCluster::instance(), 2s, 60s);
        prompter.answer(Answer::Ok);
        QTest::mouseClick(online, Qt::LeftButton);
    }
    ASSERT_EQ(prompter.questions().size(), before + 1);
    const QString told = prompter.questions().last().text;
    EXPECT_TRUE(told.contains(QStringLiteral("Der Datenbankserver antwortet nicht"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("host ")) || told.contains(QLatin1String("Cannot connect")))
        << told.toStdString();
    ASSERT_TRUE(counter.windows().isLoaded(QStringLiteral("frmAccounts")));
    EXPECT_EQ(counter.windows().window(QStringLiteral("frmAccounts")).caption(), shown);
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(ModGlobal::getDataBasePath()));
}


// A list whose first read fails, on either backend (SQLite: its table gone; PostgreSQL: the server stopped): after
// the message the list stands in the work area as its active window, empty, under its view's caption with the
// failure as its message, and Ctrl+F4 closes it. Not loaded and hidden, which left the list's menus and toolbar over
// an empty work area that neither Ctrl+F4 nor the menu entry reached.
class FailedListReadTest : public test::CounterDatabaseTest, public ::testing::WithParamInterface<const char*> {
protected:
    bool onPostgreSQL() const { return QLatin1String(GetParam()) == QLatin1String("PostgreSQL"); }
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        if (onPostgreSQL() && counterOnOwnPostgreSQL().isEmpty())
            GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
    }
    void breakReads(const QString& table)
    {
        if (onPostgreSQL())
            cafe::test::PgTestCluster::instance().stopImmediately();
        else
            Database::open(path).exec(QStringLiteral("DROP TABLE ") + table);
    }
};

TEST_P(FailedListReadTest, AListWhoseFirstReadFailsShowsTheFailureInTheWorkAreaAndCtrlF4ClosesIt)
{
    // The stock list's hint had taken the failure's place on its message line as the list came up.
    const struct {
        const char* menu;
        const char* form;
        const char* table;
        const char* caption;
    } cases[] = {{"mnuViewAllAccounts", "frmAccounts", "Tbl_Accounts", "Alle Accounts"},
        {"mnuViewStockItemList", "frmStockItems", "Tbl_Stocks", "Alle Waren"}};
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const qsizetype before = prompter.questions().size();
        {
            breakReads(QString::fromLatin1(c.table));
            const auto again = qScopeGuard([this] {
                if (onPostgreSQL())
                    cafe::test::PgTestCluster::instance().start();
            });
            prompter.answer(Answer::Ok);
            auto* menu = counter.window().findChild<QAction*>(QString::fromLatin1(c.menu));
            ASSERT_NE(menu, nullptr);
            menu->trigger();
            cafe::admin::test::settle();
        }
        ASSERT_EQ(prompter.questions().size(), before + 1);
        const QString told = prompter.questions().last().text;
        EXPECT_FALSE(told.isEmpty());

        auto* list = counter.window().findChild<frmListWindow*>(QString::fromLatin1(c.form));
        ASSERT_NE(list, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(counter.window().mdiArea()->activeSubWindow(), sub);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(), told);

        QTest::keyClick(list->list(), Qt::Key_F4, Qt::ControlModifier);
        cafe::admin::test::settle();
        EXPECT_FALSE(counter.windows().isLoaded(QString::fromLatin1(c.form)));
    }
    prompter.expectEmpty();
}

// "Eingeloggte User" on either backend: a DYNAMIC customer's "Zeit" is what the balance buys at the cafe rate his
// session logged in at and books at, not at the rate the cafe moved to since; a FLAT one's at its own rate.
class OnlineTimeTest : public test::CounterDatabaseTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        if (QLatin1String(GetParam()) == QLatin1String("PostgreSQL")) {
            const QString locator = cafe::test::PgTestCluster::instance().createDatabase();
            engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Cafe Central"));
            ModGlobal::setDataBasePath(locator);
        }
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
    }
};

TEST_P(OnlineTimeTest, ASessionsTimeIsPricedAtTheRateItBooks)
{
    const QString locator = ModGlobal::getDataBasePath();
    {
        Database db = Database::open(locator);
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC1', TRUE)"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                               "DynamicMode) VALUES (0.02, 0.05, 0.04, 3, 'LINEAR')"));
        const QString hash = PasswordHash::hash(QStringLiteral("Geheim1"));
        for (const auto& [name, type, rate] : {std::tuple{"dyn", "DYNAMIC", 0.0}, std::tuple{"flat", "FLAT", 0.06}})
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, RootCafe, PassWord, AccountType, "
                                   "AccountAmount, CurrentRate, LoggedIn, Enabled) VALUES (0, ?, '1', ?, ?, 12, ?, "
                                   "FALSE, TRUE)"),
                {QString::fromLatin1(name), hash, QString::fromLatin1(type), rate});
    }
    auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
    for (const char* name : {"dyn", "flat"})
        ASSERT_FALSE(engine->UserLogin(locator, QString::fromLatin1(name), QStringLiteral("Geheim1"),
                         QStringLiteral("PC1")).isEmpty());
    // The cafe fills up after the logins.
    Database(Database::open(locator)).exec(QStringLiteral("UPDATE Tbl_Rate SET CurrentRate = 0.05"));

    CounterMain counter(prompter, data, clock);
    counter.start();
    QTest::mouseClick(counter.window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers")), Qt::LeftButton);
    auto* list = counter.window().findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(list, nullptr);
    QMap<QString, QString> times;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        times.insert(list->model()->index(row, 3).data().toString(), list->model()->index(row, 7).data().toString());
    EXPECT_EQ(times, (QMap<QString, QString>{{QStringLiteral("dyn"), QStringLiteral("05:00:00")},
                         {QStringLiteral("flat"), QStringLiteral("03:20:00")}}));
    prompter.expectEmpty();
}

INSTANTIATE_TEST_SUITE_P(Backends, OnlineTimeTest, ::testing::Values("SQLite", "PostgreSQL"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Backends, FailedListReadTest, ::testing::Values("SQLite", "PostgreSQL"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace cafe::admin
