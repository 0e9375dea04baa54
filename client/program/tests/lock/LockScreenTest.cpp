// The workstation as a customer meets it: the real runner and client on a private X server under a real window
// manager (openbox), on a small SQLite cafe. Keys and clicks come through XTest, as from a keyboard.
#include "common/SettingsStore.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "platform/bond/Bond.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XTestClient.h"
#include "testsupport/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <csignal>
#include <memory>

using namespace cafe;

namespace {

constexpr uint32_t XK_Alt_L = 0xffe9;
constexpr uint32_t XK_Super_L = 0xffeb;
constexpr uint32_t XK_Tab = 0xff09;
constexpr uint32_t XK_Return = 0xff0d;
constexpr uint32_t XK_Escape = 0xff1b;
constexpr uint32_t XK_F4 = 0xffc1;

const QString staffName = QStringLiteral("kasse");
const QString staffPassword = QStringLiteral("tresen7");

struct Window {
    xcb_window_t id = 0;
    QRect geometry;
    bool viewable = false;
};

// What the test sees of the X server: the window manager's lists, geometry, grabs and XTest input.
class Desk : public test::XTestClient {
public:
    using XTestClient::XTestClient;

    QList<xcb_window_t> windowList(const char* property)
    {
        QList<xcb_window_t> list;
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom(property), XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                list.append(ids[i]);
        }
        free(reply);
        return list;
    }
    xcb_window_t activeWindow()
    {
        const auto list = windowList("_NET_ACTIVE_WINDOW");
        return list.isEmpty() ? 0 : list.at(0);
    }
    qint64 pidOf(xcb_window_t w)
    {
        uint32_t pid = 0;
        return xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, w), &pid, nullptr) ? pid : 0;
    }
    // The client's managed windows, bottom to top.
    QList<Window> windowsOf(qint64 pid)
    {
        QList<Window> list;
        // Without a window manager the root's children in their stacking order.
        QList<xcb_window_t> stacking = windowList("_NET_CLIENT_LIST_STACKING");
        if (stacking.isEmpty())
            stacking = rootChildren();
        for (xcb_window_t w : stacking) {
            if (pidOf(w) != pid)
                continue;
            Window window;
            window.id = w;
            window.viewable = mapped(w);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, screen->root, 0, 0), nullptr);
            if (geometry && at)
                window.geometry = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
            free(geometry);
            free(at);
            list.append(window);
        }
        return list;
    }
    // True when another client holds the keyboard and the pointer (the test's own grab is refused).
    bool inputHeldElsewhere()
    {
        auto* keyboard = xcb_grab_keyboard_reply(c, xcb_grab_keyboard(c, 0, screen->root, XCB_CURRENT_TIME,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        auto* pointer = xcb_grab_pointer_reply(c, xcb_grab_pointer(c, 0, screen->root, 0, XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME), nullptr);
        const bool held = keyboard && keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED && pointer
            && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        free(keyboard);
        free(pointer);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_aux_sync();
        return held;
    }

    xcb_keycode_t keycode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && !found; ++k)
                for (int i = 0; i < map->keysyms_per_keycode; ++i)
                    if (syms[k * map->keysyms_per_keycode + i] == keysym) {
                        found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                        break;
                    }
        }
        free(map);
        return found;
    }
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
    {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE, x, y, 0);
    }
    // A chord: the modifiers held while the key is pressed.
    void key(uint32_t keysym, QList<uint32_t> modifiers = {})
    {
        for (uint32_t m : modifiers)
            fake(XCB_KEY_PRESS, keycode(m));
        fake(XCB_KEY_PRESS, keycode(keysym));
        fake(XCB_KEY_RELEASE, keycode(keysym));
        for (uint32_t m : modifiers)
            fake(XCB_KEY_RELEASE, keycode(m));
        xcb_aux_sync();
        QTest::qWait(60);
    }
    // Lower-case letters, digits and blanks map to their own keysyms.
    void type(const QString& text)
    {
        for (const QChar ch : text)
            key(ch.unicode());
    }
    void click(int x, int y)
    {
        fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        xcb_aux_sync();
        QTest::qWait(60);
    }
    // A WM_PROTOCOLS message to the window, as the window manager sends them.
    void sendProtocol(xcb_window_t w, const char* protocol, uint32_t time, uint32_t extra = 0)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom(protocol);
        message.data.data32[1] = time;
        message.data.data32[2] = extra;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_aux_sync();
    }
    // What another program of the desktop's user may do to a window: X11 lets any client do it.
    void unmap(xcb_window_t w)
    {
        xcb_unmap_window(c, w);
        xcb_aux_sync();
    }
    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(c, w);
        xcb_aux_sync();
    }
    void moveTo(xcb_window_t w, int x, int y)
    {
        const uint32_t place[2] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_aux_sync();
    }
    void lower(xcb_window_t w)
    {
        const uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        xcb_aux_sync();
    }
    // Asks the window manager to keep the window above others and raises it, as a program may for itself.
    void keepAbove(xcb_window_t w)
    {
        xcb_ewmh_request_change_wm_state(&ewmh, 0, w, XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_ABOVE, 0,
            XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_aux_sync();
    }
    // Told of every change of these windows (the window manager's too), until the next follow().
    void follow(const QList<xcb_window_t>& windows)
    {
        drop();
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (xcb_window_t w : windows)
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &events);
        xcb_aux_sync();
        m_followed = windows;
    }
    // A followed window was unmapped, moved, restacked or destroyed since follow().
    bool changed()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            // The window is the first field after the event's own in all three.
            const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            if ((type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY || type == XCB_CONFIGURE_NOTIFY)
                && m_followed.contains(w))
                m_changed = true;
            free(event);
        }
        return m_changed;
    }
    void drop()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            free(event);
        m_changed = false;
    }
    // Ends the connection of the window's client, as xdotool windowkill and xkill do.
    void killClientOf(xcb_window_t w)
    {
        xcb_kill_client(c, w);
        xcb_aux_sync();
    }
    // What the window manager sends for its close button and Alt+F4.
    void askToClose(xcb_window_t w) { sendProtocol(w, "WM_DELETE_WINDOW", XCB_CURRENT_TIME); }
    QImage picture()
    {
        auto* image = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
            screen->width_in_pixels, screen->height_in_pixels, ~0u), nullptr);
        QImage result;
        if (image && image->depth == 24)
            result = QImage(xcb_get_image_data(image), screen->width_in_pixels, screen->height_in_pixels,
                QImage::Format_RGB32).copy();
        free(image);
        return result;
    }

private:
    QList<xcb_window_t> m_followed;
    bool m_changed = false;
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
    bool annaLoggedIn()
    {
        Database db = Database::open(cafe());
        return db.scalar(QStringLiteral("SELECT LoggedIn FROM Tbl_Accounts WHERE UserName = ?"), {QStringLiteral("anna")})
            .toBool();
    }

    qint64 startRunner() { return start(QStringLiteral("ZorvaneRunner")); }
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
        return env;
    }
    static qint64 clientPid() { return bond::LifeLock::holder(QStringLiteral("ZorvaneClient")); }
    static bool alive(qint64 pid) { return test::processLives(pid); }
    static bool waitFor(const std::function<bool()>& condition, int ms) { return test::waitFor(condition, ms); }

    int shown(qint64 pid)
    {
        const QList<Window> windows = desk->windowsOf(pid);
        return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](const Window& w) { return w.viewable; }));
    }
    // The lock screen (the whole screen) and the login window above it, both shown.
    struct Lock {
        Window blocker;
        Window login;
        int blockerLevel = -1;
        int loginLevel = -1;
    };
    std::optional<Lock> lockOf(qint64 pid)
    {
        const QList<Window> windows = desk->windowsOf(pid);
        Lock lock;
        for (int i = 0; i < windows.size(); ++i) {
            const Window& w = windows.at(i);
            if (!w.viewable)
                continue;
            if (w.geometry == QRect(0, 0, 800, 600)) {
                lock.blocker = w;
                lock.blockerLevel = i;
            } else if (lock.login.id == 0) {
                lock.login = w;
                lock.loginLevel = i;
            }
        }
        if (lock.blocker.id == 0 || lock.login.id == 0)
            return std::nullopt;
        return lock;
    }
    // Waits for the client's lock with the keyboard and pointer held.
    std::optional<Lock> waitForLock(qint64 pid)
    {
        std::optional<Lock> lock;
        waitFor([&] { return (lock = lockOf(pid)) && desk->inputHeldElsewhere(); }, test::ProgramWaitMs);
        return lock;
    }
    void logIn(const QString& user, const QString& password)
    {
        desk->type(user);
        desk->key(XK_Return);
        desk->type(password);
        desk->key(XK_Return);
    }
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
};

test::XvfbServer* LockScreenTest::xvfb = nullptr;
QProcess* LockScreenTest::wm = nullptr;

TEST_F(LockScreenTest, TheWindowManagersKeysAndCloseRequestsLeaveTheLockAndACustomerLogsIn)
{
    // Another program's window that Alt+Tab could bring forward.
    const xcb_window_t other = desk->window({.title = "Terminal", .instance = "xterm", .className = "XTerm"});
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    const auto lock = waitForLock(client);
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

    const auto after = lockOf(client);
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
    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    EXPECT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));
    EXPECT_TRUE(waitFor([&] { return !lockOf(client) && !desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    savePicture(QStringLiteral("lock_session"));
}

TEST_F(LockScreenTest, ASignalRestartsTheClientAndOnlyTheStaffsTerminateEndsBoth)
{
    const qint64 runner = startRunner();
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 first = clientPid();
    ASSERT_TRUE(waitForLock(first));
    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));

    ::kill(static_cast<pid_t>(first), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return clientPid() != 0 && clientPid() != first; }, test::ProgramWaitMs));
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(runner));
    EXPECT_FALSE(annaLoggedIn());

    // The staff's door, then "Terminate Client" (Alt+T) and OK (Enter) in the question.
    const qint64 second = clientPid();
    const auto lock = waitForLock(second);
    ASSERT_TRUE(lock);
    logIn(staffName, staffPassword);
    // The staff's options keep the lock's grabs: no other program reads the staff's keys meanwhile.
    ASSERT_TRUE(waitFor([&] { return shown(second) >= 3 && desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    // Keys go to the window that has the focus, which a new window gets a moment after it shows: a key is
    // pressed again until the window it is meant for has reacted.
    const auto pressUntil = [&](uint32_t keysym, QList<uint32_t> modifiers, const std::function<bool()>& reacted) {
        return waitFor([&] {
            if (reacted())
                return true;
            desk->key(keysym, modifiers);
            return waitFor(reacted, 2000);
        }, test::ProgramWaitMs);
    };
    ASSERT_TRUE(pressUntil('t', {XK_Alt_L}, [&] { return shown(second) >= 4; }));
    ASSERT_TRUE(pressUntil(XK_Return, {}, [&] { return !alive(second); }));
    EXPECT_TRUE(waitFor([&] { return !alive(runner) && !alive(second); }, test::ProgramWaitMs));
    // With the runner gone nothing starts a client again.
    EXPECT_EQ(clientPid(), 0);
}

// Another program of the desktop's user at the lock's windows: each change is undone by the client itself (not by
// a new client), and the keyboard still reaches the login window.
TEST_F(LockScreenTest, WhatAnotherProgramDoesToTheLocksWindowsIsUndoneAndACustomerStillLogsIn)
{
    const xcb_window_t other = desk->window({.title = "Terminal", .instance = "xterm", .className = "XTerm"});
    ASSERT_GT(startRunner(), 0);
    ASSERT_TRUE(waitFor([] { return clientPid() != 0; }, test::ProgramWaitMs));
    const qint64 client = clientPid();
    const auto first = waitForLock(client);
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
        const auto before = waitForLock(client);
        ASSERT_TRUE(before);
        desk->follow({before->login.id, before->blocker.id});
        attack.act(*before);
        if (attack.changes) {
            EXPECT_TRUE(waitFor([&] { return desk->changed(); }, test::ProgramWaitMs));
        }
        std::optional<Lock> after;
        EXPECT_TRUE(waitFor([&] {
            after = lockOf(client);
            return after && after->login.geometry == login && after->loginLevel > after->blockerLevel
                && (!attack.madeAnew || (after->login.id != before->login.id && after->blocker.id != before->blocker.id))
                && desk->windowList("_NET_CLIENT_LIST_STACKING").indexOf(other)
                    < desk->windowList("_NET_CLIENT_LIST_STACKING").indexOf(after->blocker.id)
                && desk->inputHeldElsewhere();
        }, test::ProgramWaitMs));
        ASSERT_TRUE(after);
        EXPECT_EQ(clientPid(), client);
    }

    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    EXPECT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));
    EXPECT_EQ(clientPid(), client);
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
    ASSERT_TRUE(waitForLock(first));
    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));
    const double loginAmount = anna().amount;
    // The client books the first minute a minute after the login.
    ASSERT_TRUE(waitFor([&] { return anna().amount < loginAmount; }, 150000));
    const Anna booked = anna();
    ASSERT_EQ(booked.loggedOut.size(), 1);
    EXPECT_TRUE(booked.loggedOut.at(0).isNull());

    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return clientPid() != 0 && clientPid() != first; }, test::ProgramWaitMs));
    const qint64 second = clientPid();
    ASSERT_TRUE(waitForLock(second));
    const Anna ended = anna();
    EXPECT_FALSE(annaLoggedIn());
    EXPECT_DOUBLE_EQ(ended.amount, booked.amount);
    ASSERT_EQ(ended.loggedOut.size(), 1);
    EXPECT_EQ(ended.loggedOut.at(0), booked.changed);

    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    EXPECT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));
    EXPECT_EQ(anna().loggedOut.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledClientTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; });

// A client whose X connection is cut (xdotool windowkill) starts again in its own process and ends the session
// before it shows the lock; without a runner to start another client, nothing else could have ended it.
TEST_F(LockScreenTest, AClientCutOffTheDisplayStartsAgainInItsPlaceAndEndsTheSession)
{
    ASSERT_TRUE(QFile::remove(QDir(binDir()).filePath(QStringLiteral("ZorvaneRunner"))));
    const qint64 client = start(QStringLiteral("ZorvaneClient"));
    ASSERT_GT(client, 0);
    ASSERT_TRUE(waitForLock(client));
    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    ASSERT_TRUE(waitFor([&] { return annaLoggedIn() && !lockOf(client) && !desk->windowsOf(client).isEmpty(); }, test::ProgramWaitMs));

    desk->killClientOf(desk->windowsOf(client).at(0).id);
    EXPECT_TRUE(waitFor([&] { return !annaLoggedIn(); }, test::ProgramWaitMs));
    const Anna ended = anna();
    ASSERT_EQ(ended.loggedOut.size(), 1);
    EXPECT_FALSE(ended.loggedOut.at(0).isNull());
    EXPECT_TRUE(waitForLock(client));
    EXPECT_EQ(clientPid(), client);
    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    EXPECT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));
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
    ASSERT_TRUE(waitForLock(client));
    desk->key(XK_F4, {XK_Alt_L});
    // A wrong password: the failure's message box comes over the login window, Enter closes it.
    logIn(QStringLiteral("anna"), QStringLiteral("falsch"));
    ASSERT_TRUE(waitFor([&] { return shown(client) >= 3; }, test::ProgramWaitMs));
    savePicture(QStringLiteral("bare_login_failure"));
    desk->key(XK_Return);
    // Once the lock holds the keyboard again (after its focus went back), what is typed replaces the user name.
    ASSERT_TRUE(waitFor([&] { return shown(client) == 2 && desk->inputHeldElsewhere(); }, test::ProgramWaitMs));
    logIn(QStringLiteral("anna"), QStringLiteral("geheim7"));
    EXPECT_TRUE(waitFor([&] { return annaLoggedIn(); }, test::ProgramWaitMs));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
