// The lock's grabs under a real window manager (openbox on a private X server): the client's own windows over the
// lock get the keys, typed through XTest as from a keyboard.
#include "client/windows/DialogWindows.h"
#include "client/windows/InputLock.h"
#include "testsupport/ManagedDeskMain.h"
#include "testsupport/ManualClock.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XTestDesk.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace cafe;
using namespace cafe::client;

namespace {

QByteArray display;

void present(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

bool waitFor(const std::function<bool()>& condition)
{
    return test::waitFor(condition, test::ProgramWaitMs);
}

class InputLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (display.isEmpty())
            GTEST_SKIP() << "needs Xvfb and openbox";
        desk = std::make_unique<test::Desk>(display);
        blocker = std::make_unique<QWidget>(nullptr,
            Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        blocker->setGeometry(0, 0, 800, 600);
        login = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        userName = new QLineEdit(login.get());
        new QVBoxLayout(login.get());
        login->layout()->addWidget(userName);
        login->setGeometry(300, 250, 200, 60);
    }
    void TearDown() override
    {
        if (lock)
            lock->release();
        lock.reset();
    }
    // The lock as the client puts it up: the lock screen, the login window above it, then the grabs.
    void lockUp()
    {
        blocker->show();
        present(login.get());
        login->winId();
        login->windowHandle()->setTransientParent(blocker->windowHandle());
        lock->hold(login.get(), blocker.get(), [this] { userName->setFocus(); });
    }
    // The topmost of this program's shown windows.
    xcb_window_t top()
    {
        QList<test::Window> windows = desk->windowsOf(QCoreApplication::applicationPid());
        windows.removeIf([](const test::Window& w) { return !w.viewable; });
        return windows.isEmpty() ? 0 : windows.last().id;
    }
    // On top and active here, with the keys grabbed. Not also the X server's input focus: the window manager may
    // leave it on the login window under a message, whose keys the grab brings here all the same.
    bool holds(QWidget* w)
    {
        return w && w->isVisible() && top() == w->winId() && QApplication::activeWindow() == w
            && desk->inputHeldElsewhere();
    }

    SystemClock clock;
    std::unique_ptr<test::Desk> desk;
    std::unique_ptr<QWidget> blocker;
    std::unique_ptr<QWidget> login;
    QLineEdit* userName = nullptr;
    std::unique_ptr<InputLock> lock = std::make_unique<InputLock>(clock);
};

// A message shown while the lock comes up (the session ended at the counter) or over it (a refused login): on top,
// with the keyboard, and counting down to its own answer when no key comes; then the keys are the login window's.
TEST_F(InputLockTest, AMessageOverTheLockIsOnTopTakesTheKeyAndAnswersByItself)
{
    enum class Input { Return, Click, None };
    struct Case {
        const char* name;
        bool beforeTheLock;
        Input input;
    };
    for (const Case& c : {Case{"shown before the lock came up", true, Input::Return},
             Case{"shown over the lock", false, Input::Return}, Case{"its OK clicked", false, Input::Click},
             Case{"no input", true, Input::None}}) {
        SCOPED_TRACE(c.name);
        std::optional<DialogAnswer> answer;
        // The message counts down on a clock of its own, so that a loaded machine's slow key cannot lose to its
        // countdown; the case without input moves that clock on. It outlives every message, also a failed case's.
        static test::ManualClock messageClock;
        auto* presenter = new DialogPresenter(messageClock, QStringLiteral("Ihre Sitzung wurde an der Theke beendet."),
            MessageRequest{QStringLiteral("MSG_ADMIN_LOGOUT"), true, false, QString()},
            [&](DialogAnswer a) { answer = a; });
        QPointer<DialogWindow> box = new DialogWindow(presenter, {});
        box->move(300, 200);
        if (c.beforeTheLock) {
            present(box);
            lockUp();
        } else {
            lockUp();
            present(box);
        }
        ASSERT_TRUE(waitFor([&] { return holds(box); }));
        if (c.input == Input::Return) {
            // Qt may take the message for active before the window manager's last move of the focus (to the login
            // window, which the lock came with) has reached it; the product's login window hands such a Return on to
            // the message, this test's bare one does not: pressed again until the message has its answer.
            EXPECT_TRUE(desk->pressUntil(test::XK_Return, {}, [&] { return answer.has_value(); }));
        } else if (c.input == Input::Click) {
            QWidget* ok = box->findChild<QWidget*>(QStringLiteral("CmdOK"));
            const QPoint at = ok->mapToGlobal(ok->rect().center());
            desk->click(at.x(), at.y());
        } else {
            messageClock.advance(std::chrono::seconds(12));
        }
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.input == Input::None ? DialogAnswer::Cancel : DialogAnswer::Ok);
        EXPECT_TRUE(userName->text().isEmpty());

        ASSERT_TRUE(waitFor([&] { return !box && holds(login.get()); }));
        desk->type(QStringLiteral("anna"));
        EXPECT_TRUE(waitFor([&] { return userName->text() == QLatin1String("anna"); }));
        lock->release();
        login->hide();
        blocker->hide();
        userName->clear();
    }
}

// The staff's options over the lock: a choice in their drop-down list closes its popup, which drops the grab, and
// the keys stay theirs; the login window comes back only when they close.
TEST_F(InputLockTest, TheOptionsKeepTheKeysAfterTheirListCloses)
{
    lockUp();
    ASSERT_TRUE(waitFor([&] { return holds(login.get()); }));
    QWidget options(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    auto* list = new QComboBox(&options);
    list->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("xenon")});
    new QVBoxLayout(&options);
    options.layout()->addWidget(list);
    options.setGeometry(250, 200, 300, 100);
    present(&options);
    lock->holdAlsoOver(&options);
    ASSERT_TRUE(waitFor([&] { return holds(&options) && list->hasFocus(); }));

    list->showPopup();
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
    desk->key(0xff54); // Down
    desk->key(test::XK_Return);
    ASSERT_TRUE(waitFor([&] { return !QApplication::activePopupWidget(); }));
    EXPECT_EQ(list->currentText(), QStringLiteral("beta"));
    ASSERT_TRUE(waitFor([&] { return desk->inputHeldElsewhere(); }));
    // A letter picks the list's entry that starts with it, in the options rather than the login window's box.
    desk->key('x');
    EXPECT_TRUE(waitFor([&] { return list->currentText() == QLatin1String("xenon") || !userName->text().isEmpty(); }));
    EXPECT_EQ(list->currentText(), QStringLiteral("xenon"));
    EXPECT_TRUE(userName->text().isEmpty());
    EXPECT_TRUE(holds(&options));

    options.close();
    EXPECT_TRUE(waitFor([&] { return holds(login.get()); }));
}

// Another program's notice that blinks on top of every window (the counter's new-order notice beside a workstation
// tried on the same display): each time it comes over the lock, the lock is raised over it rather than taken down and
// shown again, and what is typed meanwhile reaches the login window.
TEST_F(InputLockTest, ANoticeBlinkingOnTopTakesNeitherTheLockDownNorTheKeys)
{
    int restores = 0;
    lock->setRestore([&](bool) { ++restores; });
    lockUp();
    ASSERT_TRUE(waitFor([&] { return holds(login.get()); }));
    QProcess notice;
    notice.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--blinking-notice")});
    const auto stop = qScopeGuard([&] {
        notice.kill();
        notice.waitForFinished(test::ProgramWaitMs);
    });
    int shown = 0;
    const auto blinked = [&](int times) {
        return waitFor([&] {
            shown += int(notice.readAllStandardOutput().count('\n'));
            return shown >= times;
        });
    };
    ASSERT_TRUE(blinked(1));
    desk->type(QStringLiteral("anna"));
    ASSERT_TRUE(blinked(shown + 3));
    EXPECT_TRUE(waitFor([&] { return userName->text() == QLatin1String("anna"); })) << userName->text().toStdString();
    // Taken down and shown again at most now and then, when two raises in a row did not help (a window manager slow
    // on a busy machine), never at each blink.
    EXPECT_LE(restores * 2, shown) << restores << " of " << shown;
    EXPECT_TRUE(waitFor([&] { return lock->look() == InputLock::Sight::Shown && holds(login.get()); }));
}

// The other program of the test above: a notice as the counter shows it, on top, taking no focus, shown and hidden
// in turn; it says each showing on its output.
int blinkingNotice(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget notice(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    notice.setAttribute(Qt::WA_ShowWithoutActivating);
    notice.setGeometry(280, 240, 240, 80);
    QTimer blink;
    QObject::connect(&blink, &QTimer::timeout, &notice, [&notice] {
        notice.setVisible(!notice.isVisible());
        if (notice.isVisible()) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        }
    });
    blink.start(700);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--blinking-notice") == 0)
        return blinkingNotice(argc, argv);
    // CTest runs the lock's logo again on other screen sizes.
    const QByteArray screen = qEnvironmentVariableIsSet("CAFE_DESK_SCREEN") ? qgetenv("CAFE_DESK_SCREEN")
                                                                            : QByteArrayLiteral("800x600x24");
    return test::runOnManagedDesk(argc, argv, screen.constData(), display, [](int& count, char** args) {
        QApplication app(count, args);
        return RUN_ALL_TESTS();
    });
}
