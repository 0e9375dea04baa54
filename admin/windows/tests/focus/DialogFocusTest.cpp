// The counter's dialogs under a real window manager (openbox on a private X server), driven by XTest keys as the
// staff drive them: when a dialog closes, by OK or by Esc, the keyboard is back on the window that opened it.
#include "../CounterDatabase.h"
#include "../ManagedDeskMain.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ListBehaviour.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/ZorvaneFlow.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"
#include "platform/ObjectFactory.h"
#include "platform/report/ReportPreview.h"
#include "schema/Schema.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/WaitFor.h"
#include "ui/AnswerGuard.h"
#include "ui/WidgetPrompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cafe::admin {
namespace {

QByteArray g_display;

// Names each window the test saw shown, so that a failure can say which one the window manager still counts active
// after it closed.
class ShownWindows : public QObject {
public:
    std::string nameOf(xcb_window_t id) const
    {
        std::string names;
        for (const auto& [name, shownId] : m_shown)
            if (shownId == id)
                names += " (" + name + ")";
        return names;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            m_shown.emplace_back(o->objectName().toStdString(), static_cast<QWidget*>(o)->winId());
        return false;
    }

public:
    int timesShown(const std::string& name) const
    {
        return int(std::count_if(m_shown.begin(), m_shown.end(), [&](const auto& s) { return s.first == name; }));
    }

private:
    std::vector<std::pair<std::string, xcb_window_t>> m_shown;
};

// Runs `typed` once, as the program first takes the key `code` from the window system.
class KeysBehind : public QObject {
public:
    KeysBehind(xcb_keycode_t code, std::function<void()> typed) : m_code(code), m_typed(std::move(typed))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && e->spontaneous()
            && o->isWindowType() && static_cast<QKeyEvent*>(e)->nativeScanCode() == m_code && m_typed) {
            qApp->removeEventFilter(this);
            std::exchange(m_typed, {})();
        }
        return false;
    }

private:
    xcb_keycode_t m_code;
    std::function<void()> m_typed;
};

// A step of the cashier: once the dialog `form` is up and has the keyboard, the keys are pressed.
struct Step {
    const char* form;
    std::function<void(cafe::test::Desk&, QDialog&)> keys;
};

class DialogFocusTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        if (g_display.isEmpty())
            GTEST_SKIP() << "needs Xvfb and openbox";
        CounterDatabaseTest::SetUp();
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES ('Cola', 1.5)"));
        db.exec(QStringLiteral("INSERT INTO Tbl_PaymentForms (PaymentForm) VALUES ('Bar')"));
        desk = std::make_unique<cafe::test::Desk>(g_display);
        qApp->installEventFilter(&shownWindows);
        counter = std::make_unique<CounterMain>(prompter, data, clock);
        operations = std::make_unique<CounterOperations>(*counter, prompter);
        counter->start();
        ASSERT_TRUE(hasKeyboard(&counter->window())) << "the main window is active after its start";
    }
    void TearDown() override
    {
        operations.reset();
        counter.reset();
        test::settle();
        if (!g_display.isEmpty())
            CounterDatabaseTest::TearDown();
    }

    // Return and, in the same instant, the chord `modifier`+`key`, as one burst at the X server.
    void returnThenChord(uint32_t modifier, uint32_t key)
    {
        const xcb_keycode_t returnKey = desk->keycode(cafe::test::XK_Return);
        const xcb_keycode_t held = desk->keycode(modifier);
        const xcb_keycode_t pressed = desk->keycode(key);
        desk->fakeKeyAfter(0, XCB_KEY_PRESS, returnKey);
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, returnKey);
        desk->fakeKeyAfter(0, XCB_KEY_PRESS, held);
        desk->fakeKeyAfter(0, XCB_KEY_PRESS, pressed);
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, pressed);
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, held);
        desk->xcb_aux_sync();
    }

    // "Alle Accounts" with the accounts of these names (all of one owner), read and shown; null where it is not.
    ListWindow* showAccounts(const QStringList& names)
    {
        Database db = Database::open(path);
        const qint64 owner = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Eva', 'Ernst')"));
        for (const QString& name : names)
            db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserName, UserID, AccountType, AccountAmount) "
                                   "VALUES (?, ?, 'DYNAMIC', 5)"),
                {name, owner});
        counter->general().showAllAccounts();
        ListWindow* accounts = counter->windows().find(QStringLiteral("frmAccounts"));
        return accounts && accounts->list().writtenRows() == names.size() ? accounts : nullptr;
    }

    // The window manager and the program agree that the window has the keyboard.
    ::testing::AssertionResult hasKeyboard(QWidget* w)
    {
        if (cafe::test::waitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return w->isVisible() && desk->activeWindow() == w->winId() && QApplication::activeWindow() == w;
                },
                cafe::test::ProgramWaitMs))
            return ::testing::AssertionSuccess();
        QWidget* active = QApplication::activeWindow();
        const xcb_window_t wm = desk->activeWindow();
        const bool managed = desk->windowList("_NET_CLIENT_LIST").contains(w->winId());
        const bool refused
            = desk->windowList("_NET_WM_STATE", w->winId()).contains(desk->atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
        return ::testing::AssertionFailure()
            << w->objectName().toStdString() << " has not the keys; active: "
            << (active ? active->objectName().toStdString() : "none") << ", the window manager's: " << wm
            << shownWindows.nameOf(wm) << (desk->mapped(wm) ? " mapped" : " not mapped") << " of " << w->winId()
            << (managed ? " (managed" : " (not managed") << (refused ? ", demands attention)" : ")") << windowIds();
    }
    static std::string windowIds()
    {
        std::string ids;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_WState_Created))
                ids += " " + w->objectName().toStdString() + "=" + std::to_string(w->winId())
                    + (w->isVisible() ? "+" : "-");
        return ids;
    }
    // Keys pressed at once, without waiting: the steps run inside the dialogs' own event loops.
    void press(uint32_t keysym, QList<uint32_t> modifiers = {})
    {
        for (uint32_t m : modifiers)
            desk->fake(XCB_KEY_PRESS, desk->keycode(m));
        desk->fake(XCB_KEY_PRESS, desk->keycode(keysym));
        desk->fake(XCB_KEY_RELEASE, desk->keycode(keysym));
        for (uint32_t m : modifiers)
            desk->fake(XCB_KEY_RELEASE, desk->keycode(m));
        desk->xcb_aux_sync();
    }
    void type(const std::string& text)
    {
        for (const char c : text)
            press(uint32_t(c));
    }
    // Opens a dialog by `open` and runs the steps, each once its dialog is the active one under the window manager;
    // false when a step's dialog never came up with the keyboard.
    bool run(const std::function<void()>& open, const QList<Step>& steps)
    {
        qsizetype next = 0;
        bool busy = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (busy || next >= steps.size())
                return;
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
            // Not a closed one still counted active, kept for the keys typed behind its close.
            if (!dialog || !dialog->isVisible() || dialog->objectName() != QLatin1String(steps.at(next).form)
                || desk->activeWindow() != dialog->winId())
                return;
            busy = true;
            steps.at(next++).keys(*desk, *dialog);
            busy = false;
        });
        poll.start(20);
        QTimer::singleShot(0, open);
        const bool done = cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return next >= steps.size();
            },
            cafe::test::ProgramWaitMs);
        poll.stop();
        if (!done) {
            QWidget* active = QApplication::activeWindow();
            ADD_FAILURE() << "waiting for " << steps.at(next).form << " to have the keyboard; active: "
                          << (active ? active->objectName().toStdString() : "none") << ", the window manager's: "
                          << desk->activeWindow();
        }
        return done;
    }
    QAction* action(const char* name) { return counter->window().findChild<QAction*>(QString::fromLatin1(name)); }
    // The counter again, asking its questions in message boxes as the program does.
    void askInBoxes()
    {
        operations.reset();
        counter.reset();
        counter = std::make_unique<CounterMain>(boxes, boxesData, clock);
        operations = std::make_unique<CounterOperations>(*counter, boxes);
        counter->start();
        ASSERT_TRUE(hasKeyboard(&counter->window()));
    }
    // The cashier types `chord` while the program takes the key `closing` (as on a busy machine): the chord is at the
    // X server's focused window, the one `closing` was typed into, before the program acts on `closing`.
    // `closing` typed `afterMs` after the keys before it, by the X server's clock.
    void typeBehind(uint32_t closing, QList<uint32_t> chord, uint32_t afterMs = 0)
    {
        const uint32_t keysym = chord.takeLast();
        keysBehind = std::make_unique<KeysBehind>(desk->keycode(closing), [this, keysym, chord] {
            for (uint32_t m : chord)
                desk->fake(XCB_KEY_PRESS, desk->keycode(m));
            desk->fake(XCB_KEY_PRESS, desk->keycode(keysym));
            desk->fake(XCB_KEY_RELEASE, desk->keycode(keysym));
            for (uint32_t m : chord)
                desk->fake(XCB_KEY_RELEASE, desk->keycode(m));
            desk->xcb_aux_sync();
        });
        desk->fakeKeyAfter(afterMs, XCB_KEY_PRESS, desk->keycode(closing));
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, desk->keycode(closing));
        desk->xcb_aux_sync();
    }

    ShownWindows shownWindows;
    WidgetPrompter boxes;
    // The counter's data access while it asks in boxes: its failures are boxes too.
    modDataAccess boxesData{boxes};
    std::unique_ptr<KeysBehind> keysBehind;
    std::unique_ptr<cafe::test::Desk> desk;
    std::unique_ptr<CounterMain> counter;
    std::unique_ptr<CounterOperations> operations;
};

// Each dialog of the counter, closed by OK and by Esc, and its payment closed both ways; several rounds, as the
// window manager's choice depended on which of two closing windows it saw go first.
TEST_F(DialogFocusTest, TheKeyboardIsBackOnTheMainWindowAfterEachDialogClosesByOkOrEsc)
{
    using cafe::test::XK_Escape;
    using cafe::test::XK_Return;
    const uint32_t alt = cafe::test::XK_Alt_L;
    const auto keys = [this](std::function<void()> pressed) {
        return [pressed](cafe::test::Desk&, QDialog&) { pressed(); };
    };
    const Step orderPaid{"frmOrdersOnDesk", keys([&] {
        prompter.answer(Answer::Yes); // pay now
        type("cola");
        press(XK_Return);
        press(XK_Return);
        press('o', {alt});
    })};
    const Step payByOk{"frmPaymentMode", keys([&] { press(XK_Return); })};
    const Step payByEsc{"frmPaymentMode", keys([&] { press(XK_Escape); })};
    // A new account whose payment is left is stored without its money, and the counter says so.
    const Step accountPayByEsc{"frmPaymentMode", keys([&] {
        prompter.answer(Answer::Ok);
        press(XK_Escape);
    })};
    const Step escape{"", keys([&] { press(XK_Escape); })};
    int accounts = 0;
    const Step accountToppedUp{"frmNewAccount", keys([&] {
        prompter.answer(Answer::Yes); // pay now
        type("gast" + std::to_string(++accounts));
        press('k', {alt});
        type("5");
        press(XK_Return);
    })};
    const Step guest{"frmTouristAccount", [&](cafe::test::Desk&, QDialog& d) {
        prompter.answer(Answer::Yes); // pay now
        d.findChild<QCheckBox*>(QStringLiteral("chkPrintInfo"))->setChecked(false);
        type("5");
        press(XK_Return);
    }};
    // Alt+G is the reports menu's.
    const auto guestButton = [&] {
        counter->window().findChild<QAbstractButton*>(QStringLiteral("cmdCreateTouristAccount"))->click();
    };
    const auto with = [](Step step, const char* form) {
        step.form = form;
        return step;
    };
    const struct {
        const char* name;
        std::function<void()> open;
        QList<Step> steps;
    } cases[] = {
        {"order paid by OK", [&] { press('n', {alt}); }, {orderPaid, payByOk}},
        {"order, its payment left by Esc", [&] { press('n', {alt}); }, {orderPaid, payByEsc}},
        {"order left by Esc", [&] { press('n', {alt}); }, {with(escape, "frmOrdersOnDesk")}},
        {"account paid by OK", [&] { action("mnuNewAccount")->trigger(); }, {accountToppedUp, payByOk}},
        // The editor stays after its payment was left, with what was typed; Esc closes it.
        {"account, its payment left by Esc", [&] { action("mnuNewAccount")->trigger(); },
            {accountToppedUp, accountPayByEsc, with(escape, "frmNewAccount")}},
        {"account left by Esc", [&] { action("mnuNewAccount")->trigger(); }, {with(escape, "frmNewAccount")}},
        {"guest paid by OK", guestButton, {guest, payByOk}},
        {"guest left by Esc", guestButton, {with(escape, "frmTouristAccount")}},
    };
    for (int round = 1; round <= 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            ASSERT_TRUE(run(c.open, c.steps));
            ASSERT_TRUE(hasKeyboard(&counter->window()));
            prompter.expectEmpty();
        }
    }
}

// In "Alle Accounts", Ctrl+E, then Esc and Ctrl+E typed at a typist's pace: the second Ctrl+E came while the editor
// was still closing and the list was read again after it; it was lost, or refused with "Bitte wählen Sie einen
// Eintrag aus der Liste." as the list had no row selected meanwhile. It opens the editor of the same account.
TEST_F(DialogFocusTest, CtrlETypedAsTheAccountEditorClosesOpensItAgainOnTheSameRow)
{
    const uint32_t ctrl = 0xffe3; // Control_L
    ListWindow* accounts = showAccounts({QStringLiteral("anna"), QStringLiteral("bert"), QStringLiteral("cora")});
    ASSERT_TRUE(accounts);
    accounts->list().setCurrentRow(1);
    const int meant = accounts->list().cell(1, 0).text.toInt();
    ASSERT_TRUE(hasKeyboard(&counter->window()));

    const xcb_keycode_t ctrlKey = desk->keycode(ctrl);
    const xcb_keycode_t eKey = desk->keycode('e');
    const xcb_keycode_t escKey = desk->keycode(cafe::test::XK_Escape);
    // Esc, then Ctrl+E `gapMs` later, as xdotool types them with that delay.
    const auto escAndCtrlE = [&](uint32_t gapMs) {
        desk->fakeKeyAfter(0, XCB_KEY_PRESS, escKey);
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, escKey);
        desk->fakeKeyAfter(gapMs, XCB_KEY_PRESS, ctrlKey);
        desk->fakeKeyAfter(0, XCB_KEY_PRESS, eKey);
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, eKey);
        desk->fakeKeyAfter(0, XCB_KEY_RELEASE, ctrlKey);
    };
    const auto editor = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmNewAccount") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    const auto editorUp = [&](int times) {
        QWidget* dialog = editor();
        return dialog && QApplication::activeWindow() == dialog && desk->activeWindow() == dialog->winId()
            && shownWindows.timesShown("frmNewAccount") == times;
    };
    int opened = shownWindows.timesShown("frmNewAccount");
    for (const uint32_t gapMs : {12u, 50u}) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("gap " + std::to_string(gapMs) + " ms, round " + std::to_string(round));
            int step = 0;
            QList<int> edited;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (step == 1 && editorUp(opened + 1)) {
                    step = 2;
                    edited << ModGlobal::getCurrentAccountID();
                    escAndCtrlE(gapMs);
                } else if (step == 2 && editorUp(opened + 2)) {
                    step = 3;
                    edited << ModGlobal::getCurrentAccountID();
                    press(cafe::test::XK_Escape);
                }
            });
            poll.start(20);
            QTimer::singleShot(0, [&] {
                step = 1;
                press('e', {ctrl});
            });
            EXPECT_TRUE(cafe::test::waitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return step == 3 && !editor() && !QApplication::activeModalWidget();
                },
                cafe::test::ProgramWaitMs))
                << "step " << step;
            poll.stop();
            EXPECT_EQ(edited, QList<int>({meant, meant}));
            ASSERT_TRUE(hasKeyboard(&counter->window()));
            prompter.expectEmpty();
            opened = shownWindows.timesShown("frmNewAccount");
            if (HasFailure())
                return;
        }
    }
}

// In "Alle Accounts", an account's editor topped up and paid by Return in "Zahlungsart", with Ctrl+E typed right
// behind the Return: the payment's write, then the close of the payment and of the editor, then the list's read
// come between the two keys. The Ctrl+E was delivered to the closed payment dialog and lost in 2 of 5 tries; it
// opens the editor of the same account again.
TEST_F(DialogFocusTest, CtrlETypedWithTheReturnThatPaysATopUpOpensTheEditorAgain)
{
    const uint32_t ctrl = 0xffe3; // Control_L
    ListWindow* accounts = showAccounts({QStringLiteral("anna")});
    ASSERT_TRUE(accounts);
    accounts->list().setCurrentRow(0);
    const int meant = accounts->list().cell(0, 0).text.toInt();
    ASSERT_TRUE(hasKeyboard(&counter->window()));

    const auto active = [&](const char* form) -> QWidget* {
        QWidget* w = QApplication::activeWindow();
        return w && w->isVisible() && w->objectName() == QLatin1String(form) && desk->activeWindow() == w->winId()
            ? w
            : nullptr;
    };
    const auto amount = [&] {
        return Database::open(path)
            .scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts WHERE UserName = 'anna'"))
            .toDouble();
    };
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int opened = shownWindows.timesShown("frmNewAccount");
        const double total = 5.0 * (round + 1);
        int step = 0;
        QList<int> edited;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (step == 1 && shownWindows.timesShown("frmNewAccount") == opened + 1) {
                if (active("frmNewAccount")) {
                    step = 2;
                    edited << ModGlobal::getCurrentAccountID();
                    prompter.answer(Answer::Yes); // pay now
                    press('k', {cafe::test::XK_Alt_L});
                    type("5");
                    press(cafe::test::XK_Return);
                }
            } else if (step == 2 && active("frmPaymentMode")) {
                step = 3;
                returnThenChord(ctrl, 'e');
            } else if (step == 3 && shownWindows.timesShown("frmNewAccount") == opened + 2
                && active("frmNewAccount")) {
                step = 4;
                edited << ModGlobal::getCurrentAccountID();
                press(cafe::test::XK_Escape);
            }
        });
        poll.start(20);
        QTimer::singleShot(0, [&] {
            step = 1;
            press('e', {ctrl});
        });
        const auto editorOpen = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmNewAccount") && w->isVisible())
                    return true;
            return false;
        };
        EXPECT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return step == 4 && !editorOpen() && !QApplication::activeModalWidget();
            },
            cafe::test::ProgramWaitMs))
            << "step " << step << "; active: "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
        poll.stop();
        EXPECT_EQ(edited, QList<int>({meant, meant}));
        EXPECT_DOUBLE_EQ(amount(), total) << "paid";
        ASSERT_TRUE(hasKeyboard(&counter->window()));
        prompter.expectEmpty();
        if (HasFailure())
            return;
    }
}

// A counter order paid by Return in "Zahlungsart" with Alt+N (a new order) typed right behind the Return: the
// payment's write and the close of the payment and of the order come between the keys; a new order opens.
TEST_F(DialogFocusTest, AltNTypedWithTheReturnThatPaysAnOrderOpensTheNextOrder)
{
    const uint32_t alt = cafe::test::XK_Alt_L;
    const auto active = [&](const char* form) {
        QWidget* w = QApplication::activeWindow();
        return w && w->isVisible() && w->objectName() == QLatin1String(form) && desk->activeWindow() == w->winId();
    };
    Database db = Database::open(path);
    const auto paidOrders = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toInt(); };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int opened = shownWindows.timesShown("frmOrdersOnDesk");
        int step = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (step == 1 && shownWindows.timesShown("frmOrdersOnDesk") == opened + 1 && active("frmOrdersOnDesk")) {
                step = 2;
                prompter.answer(Answer::Yes); // pay now
                type("cola");
                press(cafe::test::XK_Return);
                press(cafe::test::XK_Return);
                press('o', {alt});
            } else if (step == 2 && active("frmPaymentMode")) {
                step = 3;
                returnThenChord(alt, 'n');
            } else if (step == 3 && shownWindows.timesShown("frmOrdersOnDesk") == opened + 2
                && active("frmOrdersOnDesk")) {
                step = 4;
                press(cafe::test::XK_Escape);
            }
        });
        poll.start(20);
        QTimer::singleShot(0, [&] {
            step = 1;
            press('n', {alt});
        });
        EXPECT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return step == 4 && !QApplication::activeModalWidget();
            },
            cafe::test::ProgramWaitMs))
            << "step " << step << "; active: "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
        poll.stop();
        EXPECT_EQ(paidOrders(), round);
        ASSERT_TRUE(hasKeyboard(&counter->window()));
        prompter.expectEmpty();
        if (HasFailure())
            return;
    }
}

// The accounts list after its editor closed (Esc, Speichern) and after F5: Down moves to the next row at once, and
// Ctrl+E opens that row's account. The list was read again after each, behind its wait picture, and the grid had
// lost the keys to it: Down did nothing and Ctrl+E opened the same account again.
TEST_F(DialogFocusTest, TheArrowKeysWalkTheListAtOnceAfterItsEditorClosedAndAfterF5)
{
    const uint32_t ctrl = 0xffe3; // Control_L
    const uint32_t down = 0xff54;
    const uint32_t f5 = 0xffc2;
    ListWindow* accounts = showAccounts({QStringLiteral("anna"), QStringLiteral("bert"), QStringLiteral("cora"),
        QStringLiteral("dora"), QStringLiteral("emil")});
    ASSERT_TRUE(accounts);
    accounts->list().setCurrentRow(0);
    ASSERT_TRUE(hasKeyboard(&counter->window()));
    const auto editor = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmNewAccount") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    const auto settled = [&] {
        return cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return !editor() && !QApplication::activeModalWidget() && !accounts->isDisplayBlocked()
                    && QApplication::activeWindow() == &counter->window()
                    && desk->activeWindow() == counter->window().winId();
            },
            cafe::test::ProgramWaitMs);
    };
    // Down, then Ctrl+E: the account of the row under the one current before.
    const auto downAndEdit = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(settled());
        const int row = accounts->list().currentRow();
        ASSERT_GE(row, 0);
        const int meant = accounts->list().cell(row + 1, 0).text.toInt();
        ASSERT_TRUE(run([&] { press(down); press('e', {ctrl}); },
            {{"frmNewAccount", [&](cafe::test::Desk&, QDialog&) {
                 EXPECT_EQ(ModGlobal::getCurrentAccountID(), meant);
                 press(cafe::test::XK_Escape);
             }}}));
    };
    ASSERT_TRUE(run([&] { press('e', {ctrl}); },
        {{"frmNewAccount", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }}}));
    downAndEdit("the editor closed by Esc");
    downAndEdit("again");
    ASSERT_TRUE(settled());
    press(f5);
    downAndEdit("F5");
    ASSERT_TRUE(settled());
    prompter.expectEmpty();
}

// A question or a message of the counter answered by Return, with Ctrl+E typed right behind it: the X server had
// sent the Ctrl+E to the box, whose window went with its answer, and it was lost. It edits the list's account.
TEST_F(DialogFocusTest, CtrlETypedWithTheReturnThatAnswersAQuestionEditsTheAccount)
{
    const uint32_t ctrl = 0xffe3; // Control_L
    askInBoxes();
    // The question's guard counts on the program's clock.
    CurrentClockScope guardClock(clock);
    ListWindow* accounts = showAccounts({QStringLiteral("anna")});
    ASSERT_TRUE(accounts);
    accounts->list().setCurrentRow(0);
    const int meant = accounts->list().cell(0, 0).text.toInt();
    ASSERT_TRUE(hasKeyboard(&counter->window()));
    const struct {
        const char* name;
        Question question;
        Answer answer;
    } cases[] = {
        {"question", {Icon::Question, QStringLiteral("Zorvane"), QStringLiteral("Weiter?"), Buttons::YesNo, 0},
            Answer::Yes},
        {"message", {Icon::Information, QStringLiteral("Zorvane"), QStringLiteral("Gespeichert."), Buttons::Ok, 0},
            Answer::Ok},
    };
    for (const auto& c : cases) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            std::optional<Answer> answer;
            int edited = 0;
            ASSERT_TRUE(run(
                [&] {
                    answer = boxes.ask(c.question);
                    // Read again, as after a deletion.
                    ListBehaviour::of(accounts)->cmdRefresh_Click();
                },
                {{"", [&](cafe::test::Desk&, QDialog& box) {
                      ASSERT_TRUE(qobject_cast<QMessageBox*>(&box));
                      // Read a moment: a key at once is taken for the second of a double press.
                      typeBehind(cafe::test::XK_Return, {ctrl, 'e'}, uint32_t(AnswerGuard::defaultGuard.count()) + 1);
                  }},
                    {"frmNewAccount", [&](cafe::test::Desk&, QDialog&) {
                         edited = ModGlobal::getCurrentAccountID();
                         press(cafe::test::XK_Escape);
                     }}}));
            EXPECT_EQ(answer, c.answer);
            EXPECT_EQ(edited, meant);
            ASSERT_TRUE(hasKeyboard(&counter->window()));
            if (HasFailure())
                return;
        }
    }
}

// A list read that fails after the server's wait (the server stopped), its message answered by Return: the keys
// work on at once, with no click first. Ctrl+F4 closes the list that shows the failure, and Alt+U opens the menu.
TEST_F(DialogFocusTest, AfterAListReadFailedOnAStoppedServerCtrlF4AndTheMenusTakeTheKeys)
{
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const uint32_t ctrl = 0xffe3; // Control_L
    const QString locator = cafe::test::PgTestCluster::instance().createDatabase();
    engine::Schema::createCafeDatabase(locator, 1, QStringLiteral("Cafe Central"));
    ModGlobal::setDataBasePath(locator);
    // The read's failure in a box of its own, as the program tells it.
    askInBoxes();
    CurrentClockScope guardClock(clock);
    for (const char* menu : {"mnuViewAllAccounts", "mnuViewStockItemList"}) {
        SCOPED_TRACE(menu);
        {
            cafe::test::PausedPgServer paused(
                cafe::test::PgTestCluster::instance(), std::chrono::seconds(3), std::chrono::seconds(60));
            ASSERT_TRUE(run([&] { action(menu)->trigger(); },
                {{"", [&](cafe::test::Desk&, QDialog& box) {
                      ASSERT_TRUE(qobject_cast<QMessageBox*>(&box));
                      desk->fakeKeyAfter(uint32_t(AnswerGuard::defaultGuard.count()) + 1, XCB_KEY_PRESS,
                          desk->keycode(cafe::test::XK_Return));
                      desk->fakeKeyAfter(0, XCB_KEY_RELEASE, desk->keycode(cafe::test::XK_Return));
                      desk->xcb_aux_sync();
                  }}}));
            ASSERT_TRUE(cafe::test::waitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return !QApplication::activeModalWidget();
                },
                cafe::test::ProgramWaitMs));
        }
        ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator));
        const QString form = QLatin1String(menu) == QLatin1String("mnuViewAllAccounts") ? QStringLiteral("frmAccounts")
                                                                                        : QStringLiteral("frmStockItems");
        ASSERT_TRUE(counter->windows().isLoaded(form)) << "the failed list stands in the work area";
        ASSERT_TRUE(hasKeyboard(&counter->window()));
        press(cafe::test::XK_F4, {ctrl});
        EXPECT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return !counter->windows().isLoaded(form);
            },
            cafe::test::ProgramWaitMs))
            << "Ctrl+F4 closed no list";
        press('u', {cafe::test::XK_Alt_L});
        QMenu* opened = nullptr;
        EXPECT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return opened != nullptr;
            },
            cafe::test::ProgramWaitMs))
            << "Alt+U opened no menu";
        if (opened) {
            EXPECT_EQ(opened->objectName().toStdString(), "mnuUsers");
        }
        press(cafe::test::XK_Escape);
        ASSERT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return !QApplication::activePopupWidget();
            },
            cafe::test::ProgramWaitMs));
    }
}

// A text asked in a dialog of its own (as a deletion's reason is), answered by Return with Alt+N typed right behind
// it: the dialog's window went with the answer, and the Alt+N with it. The file, colour and font dialogs end alike.
TEST_F(DialogFocusTest, AltNTypedWithTheReturnThatAnswersATextOpensAnOrder)
{
    askInBoxes();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::optional<QString> answer;
        ASSERT_TRUE(run([&] { answer = boxes.askText(QStringLiteral("Zorvane"), QStringLiteral("Grund:"),
                                  QStringLiteral("Bruch")); },
            {{"", [&](cafe::test::Desk&, QDialog& dialog) {
                  ASSERT_TRUE(qobject_cast<QInputDialog*>(&dialog));
                  typeBehind(cafe::test::XK_Return, {cafe::test::XK_Alt_L, 'n'});
              }},
                {"frmOrdersOnDesk", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }}}));
        EXPECT_EQ(answer, QStringLiteral("Bruch"));
        ASSERT_TRUE(hasKeyboard(&counter->window()));
        prompter.expectEmpty();
    }
}

// A report's preview left by Esc, and a report printed from it by Return in the print dialog, with Alt+N typed right
// behind that key: the preview's window (and the print dialog's) went with it, and the Alt+N with them.
TEST_F(DialogFocusTest, AltNTypedWithTheKeyThatEndsAReportPreviewOpensAnOrder)
{
    report::PreviewReportViewer viewer([this] { return &counter->window(); });
    viewer.setKeepClosed([this](QWidget& closed) { counter->closedWindows().keep(&closed); });
    report::ReportDocument document;
    document.name = QStringLiteral("RPT_Test");
    document.title = QStringLiteral("Testbericht");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Step escAndNewOrder{"RPT_Test", [&](cafe::test::Desk&, QDialog&) {
                                  typeBehind(cafe::test::XK_Escape, {cafe::test::XK_Alt_L, 'n'});
                              }};
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const Step print{"RPT_Test", [&](cafe::test::Desk&, QDialog& preview) {
                         QPrinter* printer = static_cast<report::ReportPreview&>(preview).printer();
                         printer->setOutputFormat(QPrinter::PdfFormat);
                         printer->setOutputFileName(printed);
                         press('p', {0xffe3}); // Control_L
                     }};
    const Step printAndNewOrder{"", [&](cafe::test::Desk&, QDialog& dialog) {
                                    ASSERT_TRUE(qobject_cast<QPrintDialog*>(&dialog));
                                    typeBehind(cafe::test::XK_Return, {cafe::test::XK_Alt_L, 'n'});
                                }};
    const Step order{"frmOrdersOnDesk", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }};
    const struct {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"closed by Esc", {escAndNewOrder, order}},
        {"printed", {print, printAndNewOrder, order}},
    };
    for (const auto& c : cases) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            QFile::remove(printed);
            ASSERT_TRUE(run([&] { viewer.show(document); }, c.steps));
            if (c.steps.size() == 3) {
                EXPECT_GT(QFileInfo(printed).size(), 0);
            }
            ASSERT_TRUE(hasKeyboard(&counter->window()));
            prompter.expectEmpty();
        }
    }
}

// The unlock dialog left by Return on the right password with Alt+N (a new order) typed right behind it; twice, as
// the second password was typed while a key of the first round was still on the way and came reordered ("ehim1ge").
TEST_F(DialogFocusTest, AltNTypedWithTheReturnThatUnlocksTheCounterOpensAnOrder)
{
    ObjectFactory::createDataAccess(modDataAccess::progId(), {})
        ->createAdmin(path, QStringLiteral("Max"), QStringLiteral("Muster"), QStringLiteral("geheim1"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(run([&] { counter->presenter().MnuLockApplication_Click(); },
            {{"frmUnlockApplication", [&](cafe::test::Desk&, QDialog& dialog) {
                  type("geheim1");
                  auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                  const bool typed = cafe::test::waitFor(
                      [&] {
                          QCoreApplication::processEvents();
                          return password->text() == QLatin1String("geheim1");
                      },
                      cafe::test::ProgramWaitMs);
                  EXPECT_TRUE(typed) << password->text().toStdString();
                  // The counter stays locked on a wrong password, and the test with it.
                  if (!typed)
                      password->setText(QStringLiteral("geheim1"));
                  typeBehind(cafe::test::XK_Return, {cafe::test::XK_Alt_L, 'n'});
              }},
                {"frmOrdersOnDesk", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }}}));
        EXPECT_TRUE(counter->presenter().isEnabled());
        ASSERT_TRUE(hasKeyboard(&counter->window()));
        prompter.expectEmpty();
    }
}

// The login left by Return on the right password with Alt+N (a new order) typed right behind it: the main window and
// the counter's sending on of keys are made between the two keys, and the login's window went before they came.
TEST_F(DialogFocusTest, AltNTypedWithTheReturnThatLogsInOpensAnOrder)
{
    operations.reset();
    counter.reset();
    ObjectFactory::createDataAccess(modDataAccess::progId(), {})
        ->createAdmin(path, QStringLiteral("Max"), QStringLiteral("Muster"), QStringLiteral("geheim1"));
    AdminSettings::writeDataBaseName(path);
    AdminSettings::writeServerName(QSysInfo::machineHostName());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ZorvaneFlow flow(prompter, clock);
        flow.start();
        clock.advance(std::chrono::seconds(5)); // the splash
        ASSERT_TRUE(cafe::test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return flow.login() != nullptr;
            },
            cafe::test::ProgramWaitMs));
        ASSERT_TRUE(run([] {},
            {{"frmLogin", [&](cafe::test::Desk&, QDialog& login) {
                  login.findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(QStringLiteral("Max.Muster"));
                  login.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("geheim1"));
                  typeBehind(cafe::test::XK_Return, {cafe::test::XK_Alt_L, 'n'});
              }},
                {"frmOrdersOnDesk", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }}}));
        ASSERT_NE(flow.mainWindow(), nullptr);
        ASSERT_TRUE(hasKeyboard(flow.mainWindow()));
        prompter.expectEmpty();
    }
}

// A list shown as a dialog of its own (the employees' work-time log) left by Esc with Alt+N typed right behind.
TEST_F(DialogFocusTest, AltNTypedWithTheEscThatClosesAListDialogOpensAnOrder)
{
    Database db = Database::open(path);
    const qint64 anna = db.insert(QStringLiteral(
        "INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Anna', 'Admin', 0)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart, DateEnd) "
                           "VALUES (?, '2004-05-10 08:00:00', '2004-05-10 09:30:00')"),
        {anna});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(run([this] { counter->general().showEmployeeLog(); },
            {{"frmEmployeeLog",
                 [&](cafe::test::Desk&, QDialog&) {
                     typeBehind(cafe::test::XK_Escape, {cafe::test::XK_Alt_L, 'n'});
                 }},
                {"frmOrdersOnDesk", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }}}));
        ASSERT_TRUE(hasKeyboard(&counter->window()));
        prompter.expectEmpty();
    }
}

// The cashier turns to another program right after a dialog closed: the counter, which has asked the keys back,
// leaves them there; it had taken them back for about three seconds.
TEST_F(DialogFocusTest, AProgramTurnedToRightAfterADialogClosedKeepsTheKeys)
{
    const xcb_window_t other = desk->window({"Notizen", "notes", "Notes"});
    ASSERT_TRUE(cafe::test::waitFor([&] { return desk->windowList("_NET_CLIENT_LIST").contains(other); },
        cafe::test::ProgramWaitMs));
    desk->activate(counter->window().winId());
    ASSERT_TRUE(hasKeyboard(&counter->window()));
    ASSERT_TRUE(run([&] { action("mnuNewAccount")->trigger(); },
        {{"frmNewAccount", [&](cafe::test::Desk&, QDialog&) { press(cafe::test::XK_Escape); }}}));
    ASSERT_TRUE(hasKeyboard(&counter->window()));
    ASSERT_TRUE(counter->dialogReturn().isHandingBack()) << "the keys were asked back";

    desk->activate(other);
    EXPECT_TRUE(cafe::test::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return !counter->dialogReturn().isHandingBack() && desk->activeWindow() == other;
        },
        cafe::test::ProgramWaitMs))
        << "the window manager's active window: " << desk->activeWindow();
    EXPECT_EQ(desk->activeWindow(), other);
    desk->destroy(other);
}

} // namespace
} // namespace cafe::admin

int main(int argc, char** argv)
{
    return cafe::admin::test::runOnManagedDesk(argc, argv, cafe::admin::g_display);
}
