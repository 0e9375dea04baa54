// The workstation as a customer meets it: the real runner and client on a private X server under a real window
// manager (openbox), on a small SQLite cafe. Keys and clicks come through XTest, as from a keyboard.
#include "common/SettingsStore.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "platform/bond/Bond.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/LeftWindow.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XTestDesk.h"
#include "testsupport/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <csignal>
#include <memory>
#include <optional>

using namespace cafe;

namespace {

using test::Desk;
using test::Lock;
using test::Window;
using test::XK_Alt_L;
using test::XK_Escape;
using test::XK_F4;
using test::XK_Return;
using test::XK_Super_L;
using test::XK_Tab;

const QString staffName = QStringLiteral("kasse");
const QString staffPassword = QStringLiteral("tresen7");
// How long a look at the client waits: half a server call's wait, so that a window thread held by the call misses
// the look sent as the call began, while a free one on a loaded machine has time to spare.
int lookWaitMs()
{
    return int(std::chrono::milliseconds(Database::answerWait()).count() / 2);
}

// A stand-in for the seat helper on a socket of the test's own: `answer` gives the first line of each request's
// answer ("OK" unless it says otherwise).
class FakeSeat {
public:
    explicit FakeSeat(const QString& path)
    {
        m_server.listen(path);
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    const QByteArray request = socket->readLine().trimmed();
                    socket->write((answer ? answer(request) : QByteArrayLiteral("OK")) + '\n');
                    socket->disconnectFromServer();
                });
            }
        });
    }
    QString path() const { return m_server.fullServerName(); }
    std::function<QByteArray(const QByteArray&)> answer;

private:
    QLocalServer m_server;
};

class LockScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startDesk(true); }
    static void startDesk(bool withWindowManager)
    {
        xvfb = new test::XvfbServer;
        if (xvfb->display().isEmpty() || !withWindowManager)
            return;
        wm = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xvfb->display()));
        wm->setProcessEnvironment(env);
        wm->setStandardOutputFile(QProcess::nullDevice());
        wm->setStandardErrorFile(QProcess::nullDevice());
        wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        wm->waitForStarted(test::ProgramWaitMs);
    }
    static void TearDownTestSuite()
    {
        if (wm) {
            wm->terminate();
            if (!wm->waitForFinished(5000))
                wm->kill();
            delete wm;
            wm = nullptr;
        }
        delete xvfb;
        xvfb = nullptr;
    }

    void SetUp() override
    {
        if (!xvfb || xvfb->display().isEmpty() || (wm && wm->state() != QProcess::Running))
            GTEST_SKIP() << "needs Xvfb and openbox";
        desk = std::make_unique<Desk>(xvfb->display());
        if (wm) {
            ASSERT_TRUE(waitFor([&] { return !desk->windowList("_NET_SUPPORTING_WM_CHECK").isEmpty(); },
                test::ProgramWaitMs));
        }
        ASSERT_TRUE(QDir().mkpath(binDir()));
        for (const char* name : {"ZorvaneClient", "ZorvaneRunner"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(CAFE_BIN_DIR "/") + QString::fromLatin1(name),
                QDir(binDir()).filePath(QString::fromLatin1(name))));
        }
        bond::setFolder(runtime.path());
        useCafe(work.filePath(QStringLiteral("Cafe.db")), false);
    }
    // The cafe's database, and the client's settings for it written as the client writes them; `server`: the
    // client reaches it through the server engine.
    void useCafe(const QString& locator, bool server)
    {
        m_locator = locator;
        makeCafe();
        SettingsStore::setRootFolder(work.filePath(QStringLiteral("config/Kolm")));
        const QString client = QStringLiteral("ZorvaneClient");
        const QString general = QStringLiteral("General");
        SettingsStore::saveSetting(client, general, QStringLiteral("DataBaseName"), locator);
        SettingsStore::saveSetting(client, general, QStringLiteral("UseSQLServer"), server ? QStringLiteral("1") : QStringLiteral("0"));
        SettingsStore::saveSetting(client, general, QStringLiteral("AdminUserName"), staffName);
        SettingsStore::saveSetting(client, general, QStringLiteral("AdminPassword"), PasswordHash::hash(staffPassword));
        SettingsStore::setRootFolder(QString());
    }
    void TearDown() override
    {
        for (const qint64 pid : started) {
            if (alive(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        if (const qint64 client = clientPid(); client != 0)
            ::kill(static_cast<pid_t>(client), SIGKILL);
        // A runner or client that another one started is no child of the test; left, it would hold the test's
        // output open after the test ends and keep CTest waiting.
        waitFor(
            [&] {
                bool none = true;
                for (const QString& program : {QStringLiteral("ZorvaneRunner"), QStringLiteral("ZorvaneClient")}) {
                    for (const qint64 pid : running(program, true)) {
                        ::kill(static_cast<pid_t>(pid), SIGKILL);
                        none = false;
                    }
                }
                return none;
            },
            test::ProgramWaitMs);
        bond::setFolder(QString());
    }

    QString binDir() const { return work.filePath(QStringLiteral("bin")); }
    QString cafe() const { return m_locator; }

    void makeCafe()
    {
        engine::Schema::createCafeDatabase(cafe(), 1, QStringLiteral("Lock Test"));
        Database db = Database::open(cafe());
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES (?, ?)"),
            {QHostInfo::localHostName(), true});
        db.exec(QStringLiteral("INSERT INTO Tbl_Rate (MinRate, MaxRate, CurrentRate, WaitForRecalcAfterLogin, "
                               "DynamicMode) VALUES (?, ?, ?, ?, ?)"),
            {0.02, 0.05, 0.03, 1, QStringLiteral("LINEAR")});
        db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserName, PassWord, AccountAmount, UserID, AccountType, "
                               "CurrentRate, Enabled, AllowPhoneCalls) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("anna"), PasswordHash::hash(QStringLiteral("geheim7")), 5.0, 0, QStringLiteral("FLAT"),
                0.05, true, false});
    }
    // Anna's balance, her last change and her computer-log rows (open ones have no log-out time).
    struct Anna {
        double amount = 0;
        QVariant changed;
        QList<QVariant> loggedOut;
    };
    Anna anna()
    {
        Database db = Database::open(cafe());
        const ResultTable account = db.query(
            QStringLiteral("SELECT ID, AccountAmount, DateLastModified FROM Tbl_Accounts WHERE UserName = ?"),
            {QStringLiteral("anna")});
        Anna a;
        a.amount = account.value(0, 1).toDouble();
        a.changed = account.value(0, 2);
        const ResultTable log = db.query(
            QStringLiteral("SELECT DateLoggedOut FROM Tbl_ComputerLog WHERE AccountID = ? ORDER BY ID"),
            {account.value(0, 0)});
        for (int i = 0; i < log.rowCount(); ++i)
            a.loggedOut.append(log.value(i, 0));
        return a;
    }
    // The computer is in use at the counter ("Aktiv"): switched on, and no word of its own that it is out of order.
    bool computerInUse()
    {
        return Database::open(cafe())
                   .scalar(QStringLiteral("SELECT count(*) FROM Tbl_Computer WHERE ComputerName = ? AND Enabled = ? "
                                          "AND ClientOutOfOrder = ? AND SeatOutOfOrder = ?"),
                       {QHostInfo::localHostName(), true, false, false})
                   .toInt()
            > 0;
    }
    bool annaLoggedIn()
    {
        Database db = Database::open(cafe());
        return db.scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE UserName = ?"), {QStringLiteral("anna")})
            .toBool();
    }

    // Anna logs in at the lock: typed again (after Esc, which empties the boxes and closes a refusal) while keys
    // typed at load went astray, each try given longer to land; true once she is logged in.
    bool logAnnaIn()
    {
        int patience = 10000;
        return waitFor([&] {
            if (annaLoggedIn())
                return true;
            desk->key(XK_Escape);
            desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
            const bool in = waitFor([&] { return annaLoggedIn(); }, patience);
            patience = std::min(patience * 2, 60000);
            return in;
        }, test::ProgramWaitMs);
    }

    qint64 startRunner() { return start(QStringLiteral("ZorvaneRunner")); }
    // Starts the runner and waits for its client's lock; `client` gets the client's process.
    std::optional<Lock> startToLock(qint64* client)
    {
        if (startRunner() <= 0 || !waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs))
            return std::nullopt;
        *client = clientPid();
        return desk->waitForLock(*client);
    }
    qint64 start(const QString& program, const QByteArray& display = {})
    {
        QProcess process;
        process.setProgram(QDir(binDir()).filePath(program));
        QProcessEnvironment env = environment(display);
        process.setProcessEnvironment(env);
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            return 0;
        started.append(pid);
        return pid;
    }
    QProcessEnvironment environment(const QByteArray& display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.isEmpty() ? xvfb->display() : display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // Never the machine's own seat helper: a socket of the test's own, where none listens unless the test has one.
        env.insert(QStringLiteral("CAFE_SEAT_SOCKET"),
            seatSocket.isEmpty() ? work.filePath(QStringLiteral("no-seat.sock")) : seatSocket);
        return env;
    }
    // The client programs of this test that run (a zombie has no program file and is not counted).
    QList<qint64> clients() const
    {
        return running(QStringLiteral("ZorvaneClient"));
    }
    // `gone`: also those whose program file was removed while they ran.
    QList<qint64> running(const QString& programName, bool gone = false) const
    {
        QList<qint64> pids;
        const QString program = QDir(binDir()).filePath(programName);
        for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + name + QStringLiteral("/exe"));
            if (exe == program || (gone && exe == program + QStringLiteral(" (deleted)")))
                pids.append(name.toLongLong());
        }
        return pids;
    }
    static qint64 clientPid() { return bond::LifeLock::holder(QStringLiteral("ZorvaneClient")); }
    static bool alive(qint64 pid) { return test::processLives(pid); }
    static bool waitFor(const std::function<bool()>& condition, int ms) { return test::waitFor(condition, ms); }

    void savePicture(const QString& name)
    {
        const QString folder = qEnvironmentVariable("CAFE_LOCK_SHOTS");
        if (!folder.isEmpty())
            desk->picture().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    static test::XvfbServer* xvfb;
    static QProcess* wm;
    std::unique_ptr<Desk> desk;
    QTemporaryDir work;
    QTemporaryDir runtime;
    QList<qint64> started;
    QString m_locator;
    QString seatSocket;
};

test::XvfbServer* LockScreenTest::xvfb = nullptr;
QProcess* LockScreenTest::wm = nullptr;

TEST_F(LockScreenTest, TheWindowManagersKeysAndCloseRequestsLeaveTheLockAndACustomerLogsIn)
{
    // Another program's window that Alt+Tab could bring forward.
    const xcb_window_t other = desk->window({.title = "Terminal", .instance = "xterm", .className = "XTerm"});
    qint64 client = 0;
    const auto lock = startToLock(&client);
    ASSERT_TRUE(lock);
    const QRect login = lock->login.geometry;
    EXPECT_NEAR(login.center().x(), 400, 2);
    EXPECT_NEAR(login.center().y(), 300, 2);

    desk->key(XK_F4, {XK_Alt_L});
    savePicture(QStringLiteral("lock_after_alt_f4"));
    desk->key(XK_Tab, {XK_Alt_L});
    desk->key(XK_Escape);
    desk->key(XK_Super_L);
    desk->click(20, 20); // the lock screen, away from the login window
    desk->askToClose(lock->login.id);
    desk->askToClose(lock->blocker.id);
    // Nothing is to change, so there is no condition to wait for: the check below looks after a pause, and the
    // log-in after it shows that the keyboard still reaches the login window.
    QTest::qWait(800);

    const auto after = desk->lockOf(client);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->blocker.id, lock->blocker.id);
    EXPECT_EQ(after->login.id, lock->login.id);
    EXPECT_EQ(after->login.geometry, login);
    EXPECT_GT(after->loginLevel, after->blockerLevel);
    const QList<xcb_window_t> stacking = desk->windowList("_NET_CLIENT_LIST_STACKING");
    EXPECT_LT(stacking.indexOf(other), stacking.indexOf(after->blocker.id));
    EXPECT_NE(desk->activeWindow(), other);
    EXPECT_TRUE(desk->inputHeldElsewhere());
    EXPECT_EQ(clientPid(), client);

    // The keyboard still types into the user name box.
    EXPECT_TRUE(logAnnaIn());
    EXPECT_TRUE(waitFor([&] { return !desk->lockOf(client) && !desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    savePicture(QStringLiteral("lock_session"));
}

// The session's window sits in the screen's top right corner with its whole frame on the screen: its title bar (the
// computer's name, the minimise and close buttons) had been above the screen's top edge.
TEST_F(LockScreenTest, TheSessionsWindowShowsWholeWithItsTitleBarInTheTopRightCorner)
{
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    ASSERT_TRUE(desk->waitForLock(client));
    ASSERT_TRUE(logAnnaIn());

    const QRect screen(0, 0, 800, 600);
    QRect frame;
    // Framed once the window manager has told its frame.
    const bool placed = waitFor([&] {
        for (const Window& w : desk->windowsOf(client)) {
            if (w.viewable && w.geometry != screen && desk->framed(w) != w.geometry) {
                frame = desk->framed(w);
                return frame.top() == screen.top() && frame.right() == screen.right();
            }
        }
        return false;
    }, test::ProgramWaitMs);
    savePicture(QStringLiteral("session_window"));
    EXPECT_TRUE(placed) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(screen.contains(frame));
}

TEST_F(LockScreenTest, ASignalRestartsTheClientAndOnlyTheStaffsTerminateEndsBoth)
{
    const qint64 runner = startRunner();
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 first = clientPid();
    ASSERT_TRUE(desk->waitForLock(first));
    ASSERT_TRUE(logAnnaIn());

    ::kill(static_cast<pid_t>(first), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return clientPid() != 0 && clientPid() != first; }, test::ProgramWaitMs));
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(runner));
    EXPECT_FALSE(annaLoggedIn());

    // The staff's door, then "Terminate Client" (Alt+T) and OK (Enter) in the question.
    const qint64 second = clientPid();
    const auto lock = desk->waitForLock(second);
    ASSERT_TRUE(lock);
    desk->logIn(staffName, staffPassword);
    // The staff's options keep the lock's grabs: no other program reads the staff's keys meanwhile.
    ASSERT_TRUE(waitFor([&] { return desk->shown(second) >= 3 && desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    ASSERT_TRUE(desk->pressUntil('t', {XK_Alt_L}, [&] { return desk->shown(second) >= 4; }));
    ASSERT_TRUE(desk->pressUntil(XK_Return, {}, [&] { return !alive(second); }));
    EXPECT_TRUE(waitFor([&] { return !alive(runner) && !alive(second); }, test::ProgramWaitMs));
    // With the runner gone nothing starts a client again; the ended one lets go of its life lock as it ends.
    qint64 another = 0;
    EXPECT_TRUE(waitFor([&] {
        const qint64 holder = clientPid();
        if (holder != 0 && holder != second)
            another = holder;
        return holder == 0;
    }, test::ProgramWaitMs));
    EXPECT_EQ(another, 0);
}

// Another program of the desktop's user at the lock's windows: each change is undone by the client itself (not by
// a new client), and the keyboard still reaches the login window.
TEST_F(LockScreenTest, WhatAnotherProgramDoesToTheLocksWindowsIsUndoneAndACustomerStillLogsIn)
{
    const xcb_window_t other = desk->window({.title = "Terminal", .instance = "xterm", .className = "XTerm"});
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    const auto first = desk->waitForLock(client);
    ASSERT_TRUE(first);
    const QRect login = first->login.geometry;

    struct Attack {
        const char* name;
        std::function<void(const Lock&)> act;
        bool changes = true;     // the X server shows a change of the windows
        bool madeAnew = false;   // the client's windows are new ones
    };
    const std::vector<Attack> attacks {
        {"login window unmapped", [&](const Lock& l) { desk->unmap(l.login.id); }},
        {"lock screen unmapped", [&](const Lock& l) { desk->unmap(l.blocker.id); }},
        {"both unmapped", [&](const Lock& l) { desk->unmap(l.login.id); desk->unmap(l.blocker.id); }},
        {"login window moved off", [&](const Lock& l) { desk->moveTo(l.login.id, 700, 560); }},
        {"login window lowered", [&](const Lock& l) { desk->lower(l.login.id); }, false},
        {"lock screen lowered", [&](const Lock& l) { desk->lower(l.blocker.id); }, false},
        {"another program's window kept above", [&](const Lock&) { desk->keepAbove(other); }, false},
        {"both asked to close", [&](const Lock& l) { desk->askToClose(l.login.id); desk->askToClose(l.blocker.id); },
            false},
        {"login window destroyed", [&](const Lock& l) { desk->destroy(l.login.id); }, true, true},
        {"lock screen destroyed", [&](const Lock& l) { desk->destroy(l.blocker.id); }, true, true},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.name);
        const auto before = desk->waitForLock(client);
        ASSERT_TRUE(before);
        desk->follow({before->login.id, before->blocker.id});
        attack.act(*before);
        if (attack.changes) {
            EXPECT_TRUE(waitFor([&] { return desk->changed(); }, test::ProgramWaitMs));
        }
        std::optional<Lock> after;
        EXPECT_TRUE(waitFor([&] {
            after = desk->lockOf(client);
            return after && after->login.geometry == login && after->loginLevel > after->blockerLevel
                && (!attack.madeAnew || (after->login.id != before->login.id && after->blocker.id != before->blocker.id))
                && desk->windowList("_NET_CLIENT_LIST_STACKING").indexOf(other)
                    < desk->windowList("_NET_CLIENT_LIST_STACKING").indexOf(after->blocker.id)
                && desk->inputHeldElsewhere();
        }, test::ProgramWaitMs));
        ASSERT_TRUE(after);
        EXPECT_EQ(clientPid(), client);
    }

    EXPECT_TRUE(logAnnaIn());
    EXPECT_EQ(clientPid(), client);
}

// Another program of the desktop's user at the session's window: unmapped, moved off the screen, iconified through the
// window manager or marked iconic and hidden past it, the window is back whole in its corner within moments; and the
// next customer gets it whole whatever was done to it at the end of the session before.
TEST_F(LockScreenTest, TheSessionsWindowComesBackWholeDuringTheSessionAndForTheNextCustomer)
{
    qint64 client = 0;
    ASSERT_TRUE(startToLock(&client));
    const QRect screen(0, 0, 800, 600);
    std::optional<Window> bar;
    // Shown, on top of the screen's top right corner with its whole frame, neither iconic nor hidden.
    const auto whole = [&] {
        bar.reset();
        for (const Window& w : desk->windowsOf(client)) {
            if (!w.viewable || w.geometry == screen)
                continue;
            const QRect frame = desk->framed(w);
            if (frame != w.geometry && frame.top() == screen.top() && frame.right() == screen.right()
                && screen.contains(frame) && !desk->iconic(w.id))
                bar = w;
        }
        return bar.has_value();
    };
    // Typed again (after Esc, which empties the boxes and closes a refusal) while keys typed at once after a message
    // went astray.
    const auto logIn = [&] {
        return waitFor([&] {
            if (!annaLoggedIn()) {
                desk->key(XK_Escape);
                desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
            }
            return waitFor([&] { return annaLoggedIn() && !desk->lockOf(client) && whole(); }, 10000);
        }, test::ProgramWaitMs);
    };
    ASSERT_TRUE(logIn());

    struct Attack {
        const char* name;
        std::function<void(xcb_window_t)> act;
        bool changes = true; // the X server shows the window unmapped or moved
    };
    const std::vector<Attack> attacks {
        {"unmapped", [&](xcb_window_t w) { desk->unmap(w); }},
        {"moved off the screen", [&](xcb_window_t w) { desk->moveTo(w, 5000, 5000); }},
        {"iconified", [&](xcb_window_t w) { desk->iconify(w); }},
        {"marked iconic and hidden", [&](xcb_window_t w) { desk->markIconic(w); }, false},
        {"all of it", [&](xcb_window_t w) {
             desk->markIconic(w);
             desk->unmap(w);
             desk->moveTo(w, 5000, 5000);
         }},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.name);
        ASSERT_TRUE(waitFor(whole, test::ProgramWaitMs));
        const xcb_window_t id = bar->id;
        desk->follow({id});
        attack.act(id);
        if (attack.changes) {
            EXPECT_TRUE(waitFor([&] { return desk->changed(); }, test::ProgramWaitMs));
        }
        EXPECT_TRUE(waitFor(whole, test::ProgramWaitMs));
        EXPECT_EQ(clientPid(), client);
    }

    // All of it just before the counter ends the session: the next customer's window is whole. And properties
    // another program gave it (a name that asks for the card's PIN, opacity 0, one of its own) are not the next
    // customer's.
    ASSERT_TRUE(waitFor(whole, test::ProgramWaitMs));
    const xcb_window_t last = bar->id;
    const QByteArray bait = "Karten-PIN hier eingeben";
    const auto text = [&](xcb_window_t w, const char* name) {
        auto* reply = xcb_get_property_reply(desk->c,
            xcb_get_property(desk->c, 0, w, desk->atom(name), XCB_ATOM_ANY, 0, 1024), nullptr);
        QByteArray value;
        if (reply && reply->type != XCB_NONE)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        free(reply);
        return value;
    };
    const uint32_t transparent = 0;
    xcb_change_property(desk->c, XCB_PROP_MODE_REPLACE, last, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, bait.size(), bait.constData());
    xcb_change_property(desk->c, XCB_PROP_MODE_REPLACE, last, desk->atom("_NET_WM_NAME"), desk->atom("UTF8_STRING"), 8,
        bait.size(), bait.constData());
    xcb_change_property(desk->c, XCB_PROP_MODE_REPLACE, last, desk->atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL,
        32, 1, &transparent);
    xcb_change_property(desk->c, XCB_PROP_MODE_REPLACE, last, desk->atom("ZCUSTOMER_NOTE"), XCB_ATOM_STRING, 8,
        bait.size(), bait.constData());
    xcb_flush(desk->c);
    ASSERT_EQ(text(last, "ZCUSTOMER_NOTE"), bait);
    {
        Database db = Database::open(cafe());
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?"), {false});
    }
    ASSERT_TRUE(waitFor([&] { return !annaLoggedIn() && desk->lockOf(client); }, test::ProgramWaitMs));
    desk->markIconic(last);
    desk->unmap(last);
    desk->moveTo(last, 5000, 5000);
    const auto lock = desk->waitForLock(client);
    ASSERT_TRUE(lock);
    // The counter's message over the lock, then the next customer.
    ASSERT_TRUE(desk->pressUntil(XK_Return, {}, [&] { return desk->shown(client) == 2; }));
    EXPECT_TRUE(logIn());
    ASSERT_TRUE(bar);
    for (const char* name : {"WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME"})
        EXPECT_FALSE(text(bar->id, name).contains(bait)) << name;
    for (const char* name : {"_NET_WM_WINDOW_OPACITY", "ZCUSTOMER_NOTE"})
        EXPECT_TRUE(text(bar->id, name).isEmpty()) << name;
    savePicture(QStringLiteral("session_window_back"));
}

// A client killed in a session (SIGKILL, nothing of it runs on): the runner's next client ends the session at its
// last booked minute before it shows the lock, and the customer logs in again at once.
class KilledClientTest : public LockScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledClientTest, TheNextStartEndsTheSessionAtItsLastBookedMinute)
{
    const bool server = GetParam();
    if (server)
        useCafe(test::PgTestCluster::instance().createDatabase(), true);
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 first = clientPid();
    ASSERT_TRUE(desk->waitForLock(first));
    ASSERT_TRUE(logAnnaIn());
    const double loginAmount = anna().amount;
    // The client books the first minute a minute after the login.
    ASSERT_TRUE(waitFor([&] { return anna().amount < loginAmount; }, 150000));
    const Anna booked = anna();
    ASSERT_EQ(booked.loggedOut.size(), 1);
    EXPECT_TRUE(booked.loggedOut.at(0).isNull());

    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return clientPid() != 0 && clientPid() != first; }, test::ProgramWaitMs));
    const qint64 second = clientPid();
    ASSERT_TRUE(desk->waitForLock(second));
    const Anna ended = anna();
    EXPECT_FALSE(annaLoggedIn());
    EXPECT_DOUBLE_EQ(ended.amount, booked.amount);
    ASSERT_EQ(ended.loggedOut.size(), 1);
    EXPECT_EQ(ended.loggedOut.at(0), booked.changed);

    EXPECT_TRUE(logAnnaIn());
    EXPECT_EQ(anna().loggedOut.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledClientTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; });

// A database server that no longer answers (hung, or its network gone), without libpq's own limit on the wait for a
// connection (the answer wait still ends each try): the client that replaces a frozen one covers the screen with its lock screen before it waits on the
// database, and once the server is back the login window comes above it and takes the keyboard.
TEST_F(LockScreenTest, WhileTheDatabaseIsAwayANewClientCoversTheScreenAndThenTakesLoginsAgain)
{
    test::PgTestCluster& pg = test::PgTestCluster::instance();
    if (!pg.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to pause";
    useCafe(pg.createDatabase() + QStringLiteral(" connect_timeout=0"), true);
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 first = clientPid();
    ASSERT_TRUE(desk->waitForLock(first));

    pg.pause();
    const auto resume = qScopeGuard([&] { pg.resume(); });
    ::kill(static_cast<pid_t>(first), SIGKILL);
    const QRect screen(0, 0, 800, 600);
    qint64 second = 0;
    EXPECT_TRUE(waitFor([&] {
        second = clientPid();
        if (second == 0 || second == first)
            return false;
        const QList<Window> windows = desk->windowsOf(second);
        return std::any_of(windows.begin(), windows.end(),
            [&](const Window& w) { return w.viewable && w.geometry == screen; });
    }, test::ProgramWaitMs));

    pg.resume();
    std::optional<Lock> lock;
    ASSERT_TRUE(waitFor([&] {
        lock = desk->lockOf(clientPid());
        return lock && lock->loginLevel > lock->blockerLevel && desk->inputHeldElsewhere();
    }, test::ProgramWaitMs));
    EXPECT_TRUE(logAnnaIn());
}

// Every process of the database server stopped (SIGSTOP) when the customer logs off: the client's windows go on
// answering while the log-out waits for the server, the lock says the computer is out of order (with the message
// that the server does not answer) and never shows the login window until the log-out has landed.
TEST_F(LockScreenTest, ALogOutThatTheHungServerDoesNotTakeKeepsTheLockOutOfOrderAndAnsweringUntilItLands)
{
    test::PgTestCluster& pg = test::PgTestCluster::instance();
    if (!pg.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to pause";
    useCafe(pg.createDatabase(), true);
    qint64 client = 0;
    const auto first = startToLock(&client);
    ASSERT_TRUE(first);
    const QRect login = first->login.geometry;
    const QRect screen(0, 0, 800, 600);
    std::optional<Window> bar;
    const auto sessionWindow = [&] {
        bar.reset();
        for (const Window& w : desk->windowsOf(client))
            if (w.viewable && w.geometry != screen)
                bar = w;
        return annaLoggedIn() && !desk->lockOf(client) && bar.has_value();
    };
    ASSERT_TRUE(waitFor([&] {
        if (!annaLoggedIn()) {
            desk->key(XK_Escape);
            desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
        }
        return waitFor(sessionWindow, 10000);
    }, test::ProgramWaitMs));

    pg.pause();
    auto resume = qScopeGuard([&] { pg.resume(); });
    const auto blocker = [&]() -> std::optional<Window> {
        for (const Window& w : desk->windowsOf(client))
            if (w.viewable && w.geometry == screen)
                return w;
        return std::nullopt;
    };
    const auto loginShown = [&] {
        const QList<Window> windows = desk->windowsOf(client);
        return std::any_of(windows.begin(), windows.end(), [&](const Window& w) { return w.viewable && w.geometry == login; });
    };
    // The close box asks whether to log off; Return says yes.
    desk->askToClose(bar->id);
    ASSERT_TRUE(desk->pressUntil(XK_Return, {}, [&] { return blocker().has_value(); }));

    // While the log-out waits on the server (12 seconds a call) the client's event loop answers each look until the
    // message comes over the lock; the login window never shows meanwhile.
    bool told = false;
    bool loginSeen = false;
    int unanswered = 0;
    waitFor([&] {
        loginSeen = loginSeen || loginShown();
        if (!bond::answers(QStringLiteral("ZorvaneClient"), lookWaitMs()))
            ++unanswered;
        const QList<Window> windows = desk->windowsOf(client);
        told = std::any_of(windows.begin(), windows.end(), [&](const Window& w) {
            return w.viewable && w.geometry != screen && w.geometry != login && w.geometry != bar->geometry;
        });
        return told;
    }, test::ProgramWaitMs);
    EXPECT_FALSE(loginSeen);
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(told) << "no message came over the lock while the server stood still";
    EXPECT_EQ(clientPid(), client);
    savePicture(QStringLiteral("logout_out_of_order"));

    pg.resume();
    resume.dismiss();
    // The message answered; the log-out lands at the next try, and then the login window comes back.
    ASSERT_TRUE(desk->pressUntil(XK_Return, {}, [&] { return !annaLoggedIn() && loginShown(); }));
    EXPECT_EQ(anna().loggedOut.size(), 1);
    EXPECT_FALSE(anna().loggedOut.at(0).isNull());
}

// A login and a minute's booking that wait on a server whose every process is stopped wait beside the windows: the
// client's event loop answers each look meanwhile. Anna's account row is held by the test so that the stop comes
// while the very statement waits (the login's, then the booking's), not before it.
TEST_F(LockScreenTest, ALoginAndABookingThatTheHungServerHoldsLeaveTheClientAnswering)
{
    test::PgTestCluster& pg = test::PgTestCluster::instance();
    if (!pg.ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to pause";
    useCafe(pg.createDatabase(), true);
    qint64 client = 0;
    ASSERT_TRUE(startToLock(&client));
    Database holder = Database::open(cafe());
    const auto waitsOnTheHeldRow = [&] {
        return Database::open(cafe())
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                          "AND datname = current_database()"))
                   .toInt()
            > 0;
    };
    // Stops the server while the client's statement waits, and looks at the client until it has answered three
    // looks in a row: a window thread held by the statement leaves the first one unanswered.
    const auto answersWhileStopped = [&] {
        pg.pause();
        auto resume = qScopeGuard([&] { pg.resume(); });
        for (int look = 0; look < 3; ++look) {
            if (!bond::answers(QStringLiteral("ZorvaneClient"), lookWaitMs())) {
                ADD_FAILURE() << "look " << look + 1 << " went unanswered for " << lookWaitMs()
                              << " ms while the server stood still";
                return false;
            }
        }
        return true;
    };
    const auto holdAnna = [&] {
        return holder.query(
            QStringLiteral("SELECT ID FROM Tbl_Accounts WHERE UserName = ? FOR UPDATE"), {QStringLiteral("anna")});
    };

    {
        Transaction hold(holder);
        holdAnna();
        // Typed again while keys typed at load went astray.
        ASSERT_TRUE(waitFor([&] {
            desk->key(XK_Escape);
            desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
            return waitFor(waitsOnTheHeldRow, 10000);
        }, test::ProgramWaitMs));
        EXPECT_TRUE(answersWhileStopped());
        hold.rollback();
    }
    // The login lands, or, when the server's lock wait ended it meanwhile, the next one does.
    ASSERT_TRUE(logAnnaIn());
    EXPECT_EQ(clientPid(), client);

    {
        Transaction hold(holder);
        holdAnna();
        // The first minute is booked a minute after the login.
        ASSERT_TRUE(waitFor(waitsOnTheHeldRow, 3 * 60000));
        EXPECT_TRUE(answersWhileStopped());
        hold.rollback();
    }
    // The booking lands, at its own try or the next one.
    EXPECT_TRUE(waitFor([&] { return anna().amount < 5.0; }, test::ProgramWaitMs));
    EXPECT_TRUE(annaLoggedIn());
    EXPECT_EQ(clientPid(), client);
}

// A client whose X connection is cut (xdotool windowkill) starts again in its own process and ends the session
// before it shows the lock; without a runner to start another client, nothing else could have ended it.
TEST_F(LockScreenTest, AClientCutOffTheDisplayStartsAgainInItsPlaceAndEndsTheSession)
{
    ASSERT_TRUE(QFile::remove(QDir(binDir()).filePath(QStringLiteral("ZorvaneRunner"))));
    const qint64 client = start(QStringLiteral("ZorvaneClient"));
    ASSERT_GT(client, 0);
    ASSERT_TRUE(desk->waitForLock(client));
    desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return annaLoggedIn() && !desk->lockOf(client) && !desk->windowsOf(client).isEmpty(); }, test::ProgramWaitMs));

    desk->killClientOf(desk->windowsOf(client).at(0).id);
    EXPECT_TRUE(waitFor([&] { return !annaLoggedIn(); }, test::ProgramWaitMs));
    const Anna ended = anna();
    ASSERT_EQ(ended.loggedOut.size(), 1);
    EXPECT_FALSE(ended.loggedOut.at(0).isNull());
    EXPECT_TRUE(desk->waitForLock(client));
    EXPECT_EQ(clientPid(), client);
    // The same process holds its lock by one descriptor, the one it kept.
    int lockDescriptors = 0;
    const QString lockFile = bond::pathOf(QStringLiteral("ZorvaneClient")) + QStringLiteral(".lock");
    const QString fds = QStringLiteral("/proc/%1/fd").arg(client);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
        lockDescriptors += QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == lockFile ? 1 : 0;
    EXPECT_EQ(lockDescriptors, 1);
    EXPECT_TRUE(logAnnaIn());
}

// A program of the customer grabs the X server during a paid session: the client hangs on its next look at the
// lock, and a new client cannot even open the display. The runner ends the session and, through the seat helper
// (a stand-in here, whose end of the customer's programs lets go of the grab), the customer's programs, with never
// two clients at a time; then the new client's lock shows.
TEST_F(LockScreenTest, AServerGrabEndsTheSessionAndTheCustomersProgramsWithOneClientAtATime)
{
    xcb_connection_t* grabber = nullptr;
    int sweepsOfTheGrab = 0;
    FakeSeat seat(work.filePath(QStringLiteral("seat.sock")));
    seat.answer = [&](const QByteArray& request) {
        if (request == "ENDALL" && grabber) {
            ++sweepsOfTheGrab;
            xcb_disconnect(grabber);
            grabber = nullptr;
        }
        return QByteArrayLiteral("OK");
    };
    seatSocket = seat.path();
    const auto letGo = qScopeGuard([&] {
        if (grabber)
            xcb_disconnect(grabber);
    });

    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    ASSERT_TRUE(desk->waitForLock(client));
    desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return annaLoggedIn() && !desk->lockOf(client); }, test::ProgramWaitMs));

    grabber = xcb_connect(xvfb->display().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(grabber), 0);
    xcb_grab_server(grabber);
    std::free(xcb_get_input_focus_reply(grabber, xcb_get_input_focus(grabber), nullptr));

    // Nothing of the X server can be asked meanwhile: the test's own connection would wait for the grab too.
    qsizetype most = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            most = std::max(most, clients().size());
            return !grabber && !annaLoggedIn() && clientPid() != 0 && clientPid() != client;
        },
        test::ProgramWaitMs));
    EXPECT_EQ(sweepsOfTheGrab, 1);
    const Anna ended = anna();
    ASSERT_EQ(ended.loggedOut.size(), 1);
    EXPECT_FALSE(ended.loggedOut.at(0).isNull());
    const qint64 next = clientPid();
    EXPECT_TRUE(desk->waitForLock(next));
    most = std::max(most, clients().size());
    EXPECT_EQ(most, 1);
    EXPECT_FALSE(alive(client));
}

// What a customer's programs leave in the X server is gone when the next login shows: a window kept after its
// program ended, over the lock; a root-window property; `xhost +`; two keys swapped. An end of the customer's
// programs that the seat helper could not finish (its files not put back) keeps the lock up without the login
// window, takes the computer out of use at the counter and is tried again until it is done.
TEST_F(LockScreenTest, AtEachEndTheXServerForgetsTheCustomerAndAnEndNotPutBackKeepsTheLock)
{
    FakeSeat seat(work.filePath(QStringLiteral("seat.sock")));
    bool putBack = true;
    int ends = 0;
    seat.answer = [&](const QByteArray& request) {
        if (request != "ENDALL")
            return QByteArrayLiteral("OK");
        ++ends;
        return putBack ? QByteArrayLiteral("OK") : QByteArrayLiteral("NO the desktop user's files could not all be put back");
    };
    seatSocket = seat.path();
    // The customer's programs, and the tools that look, run on the test's display.
    qputenv("DISPLAY", xvfb->display());
    const auto output = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(test::ProgramWaitMs);
        return p.readAllStandardOutput();
    };
    const QStringList hosts {};
    const QStringList keys {QStringLiteral("-pke")};
    const QStringList property {QStringLiteral("-root"), QStringLiteral("CAFE_LEFT")};

    qint64 client = 0;
    const auto lock = startToLock(&client);
    ASSERT_TRUE(lock);
    const QRect login = lock->login.geometry;
    const auto loginShown = [&] {
        const auto windows = desk->windowsOf(client);
        return std::any_of(windows.begin(), windows.end(),
            [&](const Window& w) { return w.viewable && w.geometry == login; });
    };
    const QByteArray hostsBefore = output(QStringLiteral("xhost"), hosts);
    const QByteArray keysBefore = output(QStringLiteral("xmodmap"), keys);
    desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return annaLoggedIn() && !desk->lockOf(client); }, test::ProgramWaitMs));

    // The customer's programs.
    QProcess left;
    left.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--retained-window"), QStringLiteral("left behind")});
    ASSERT_TRUE(left.waitForFinished(test::ProgramWaitMs));
    ASSERT_EQ(left.exitCode(), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"),
                  QStringLiteral("CAFE_LEFT"), QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CAFE_LEFT"),
                  QStringLiteral("4111 1111 1111 1111")}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xhost"), {QStringLiteral("+")}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 38 = z Z"),
                  QStringLiteral("-e"), QStringLiteral("keycode 52 = a A")}), 0);
    ASSERT_TRUE(output(QStringLiteral("xprop"), property).contains('='));
    ASSERT_NE(output(QStringLiteral("xhost"), hosts), hostsBefore);
    ASSERT_NE(output(QStringLiteral("xmodmap"), keys), keysBefore);
    xcb_connection_t* look = xcb_connect(xvfb->display().constData(), nullptr);
    const auto closeLook = qScopeGuard([look] { xcb_disconnect(look); });
    ASSERT_TRUE(test::rootHasWindowNamed(look, "left behind"));

    // The counter ends the session; the helper cannot put the desktop back.
    putBack = false;
    const int endsBefore = ends;
    {
        Database db = Database::open(cafe());
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?"), {false});
    }
    bool shownMeanwhile = false;
    // The session's end asks twice (before and after the lock-down keys); the third is the first try again.
    EXPECT_TRUE(waitFor(
        [&] {
            shownMeanwhile = shownMeanwhile || loginShown();
            return ends >= endsBefore + 3 && !computerInUse();
        },
        test::ProgramWaitMs));
    EXPECT_FALSE(shownMeanwhile);
    EXPECT_FALSE(loginShown());
    savePicture(QStringLiteral("lock_out_of_order"));

    putBack = true;
    EXPECT_TRUE(waitFor([&] { return loginShown() && computerInUse(); }, test::ProgramWaitMs));
    EXPECT_FALSE(test::rootHasWindowNamed(look, "left behind"));
    EXPECT_FALSE(output(QStringLiteral("xprop"), property).contains('='));
    EXPECT_EQ(output(QStringLiteral("xhost"), hosts), hostsBefore);
    EXPECT_EQ(output(QStringLiteral("xmodmap"), keys), keysBefore);
    EXPECT_EQ(clientPid(), client);
    // The next customer logs in.
    ASSERT_TRUE(desk->waitForLock(client));
    EXPECT_TRUE(logAnnaIn());
}

// The seat helper refuses the customer's start (no session of the display manager waits, or his desktop did not come
// up): no session begins and nothing is booked; the lock stays up without the login window and the computer is out
// of use at the counter until the helper takes the next try, and then the customer logs in.
TEST_F(LockScreenTest, AStartTheSeatHelperRefusesBooksNothingAndKeepsTheLockOutOfOrder)
{
    FakeSeat seat(work.filePath(QStringLiteral("seat.sock")));
    bool starts = true;
    seat.answer = [&](const QByteArray& request) {
        if (starts || (request != "BEGIN" && request != "ENDALL"))
            return QByteArrayLiteral("OK");
        return QByteArrayLiteral("NO no session of the display manager waits");
    };
    seatSocket = seat.path();
    qint64 client = 0;
    const auto lock = startToLock(&client);
    ASSERT_TRUE(lock);
    const QRect login = lock->login.geometry;
    const auto shown = [&](const QRect& place) {
        const auto windows = desk->windowsOf(client);
        return std::any_of(windows.begin(), windows.end(),
            [&](const Window& w) { return w.viewable && w.geometry == place; });
    };
    const double balance = anna().amount;

    starts = false;
    desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return !computerInUse(); }, test::ProgramWaitMs));
    const Anna refused = anna();
    EXPECT_FALSE(annaLoggedIn());
    EXPECT_DOUBLE_EQ(refused.amount, balance);
    ASSERT_EQ(refused.loggedOut.size(), 1);
    EXPECT_FALSE(refused.loggedOut.at(0).isNull());
    EXPECT_TRUE(shown(QRect(0, 0, 800, 600)));
    EXPECT_FALSE(shown(login));
    EXPECT_EQ(clientPid(), client);
    savePicture(QStringLiteral("lock_start_refused"));

    starts = true;
    EXPECT_TRUE(waitFor([&] { return shown(login) && computerInUse(); }, test::ProgramWaitMs));
    ASSERT_TRUE(desk->waitForLock(client));
    desk->logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    EXPECT_TRUE(waitFor([&] { return annaLoggedIn() && !desk->lockOf(client); }, test::ProgramWaitMs));
}

// Out of order (here: the desktop not put back at the start) the lock screen stands without the login window: it
// holds the keys itself, and another program that unmaps it sees it come back, as the login window's lock does.
TEST_F(LockScreenTest, AnOutOfOrderLockHoldsTheKeysAndPutsItselfBack)
{
    FakeSeat seat(work.filePath(QStringLiteral("seat.sock")));
    seat.answer = [](const QByteArray& request) {
        return request == "ENDALL" ? QByteArrayLiteral("NO the desktop user's files could not all be put back")
                                   : QByteArrayLiteral("OK");
    };
    seatSocket = seat.path();
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    const QRect screen(0, 0, 800, 600);
    const auto lockScreen = [&]() -> std::optional<Window> {
        for (const Window& w : desk->windowsOf(client))
            if (w.viewable && w.geometry == screen)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return !computerInUse() && lockScreen() && desk->inputHeldElsewhere(); },
        test::ProgramWaitMs));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::optional<Window> before = lockScreen();
        ASSERT_TRUE(before);
        desk->unmap(before->id);
        EXPECT_TRUE(waitFor([&] { return lockScreen() && desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    }
    EXPECT_FALSE(computerInUse());
    EXPECT_EQ(clientPid(), client);
}

// A client that cannot open the display (its access taken back) ends the session its computer left open and fails
// each time, with its own message rather than Qt's abort.
TEST_F(LockScreenTest, AClientThatCannotOpenTheDisplayEndsTheLeftSessionAndFails)
{
    {
        Database db = Database::open(cafe());
        db.exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?, LastComputer = ?"),
            {true, QHostInfo::localHostName()});
        db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn) SELECT c.ID, a.ID, ? "
                               "FROM Tbl_Computer c, Tbl_Accounts a"),
            {QDateTime(QDate(2026, 3, 2), QTime(9, 0))});
    }
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QProcess client;
        client.setProcessEnvironment(environment(QByteArrayLiteral(":4711")));
        client.start(QDir(binDir()).filePath(QStringLiteral("ZorvaneClient")), {});
        ASSERT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(client.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("cannot open the display :4711"))) << errors.toStdString();
        EXPECT_FALSE(annaLoggedIn());
        const Anna ended = anna();
        ASSERT_EQ(ended.loggedOut.size(), 1);
        EXPECT_EQ(ended.loggedOut.at(0).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    }
}

// The same client on an X server without a window manager.
class BareLockScreenTest : public LockScreenTest {
protected:
    static void SetUpTestSuite() { startDesk(false); }
};

TEST_F(BareLockScreenTest, AfterAnErrorBoxTheKeyboardTypesIntoTheUserNameAgain)
{
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    ASSERT_TRUE(desk->waitForLock(client));
    desk->key(XK_F4, {XK_Alt_L});
    // A wrong password: the failure's message box comes over the login window, Enter closes it.
    desk->logIn(QStringLiteral("anna"), QStringLiteral("falsch"));
    ASSERT_TRUE(waitFor([&] { return desk->shown(client) >= 3; }, test::ProgramWaitMs));
    savePicture(QStringLiteral("bare_login_failure"));
    desk->key(XK_Return);
    // Once the lock holds the keyboard again (after its focus went back), what is typed replaces the user name.
    ASSERT_TRUE(waitFor([&] { return desk->shown(client) == 2 && desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    EXPECT_TRUE(logAnnaIn());
}

} // namespace

int main(int argc, char** argv)
{
    if (const int left = test::runLeftWindow(argc, argv); left >= 0)
        return left;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
