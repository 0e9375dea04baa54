/*
 * Exercises the people lists, the search and the employee editor inside the counter's main window.
 * The fixture starts and shows one counter per test, and the tests open windows through its
 * general() and operations() objects. They then read the result from the work area's active frame
 * and from the menu bar, which changes with that frame. Modal popups and dialogs hold up the call
 * that opens them, so a timer set beforehand inspects and closes them.
 */
#include "CounterDatabase.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The running counter with one customer, his account, one employee and one computer-log row.
class PeopleListsWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        Database db = Database::open(path);
        test::insertPeople(db);
        counter = std::make_unique<CounterMain>(prompter, data, clock);
        // The operations are built on the counter, so the counter has to exist before them and
        // outlive them.
        operations = std::make_unique<CounterOperations>(*counter, prompter);
        counter->start();
        counter->window().show();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: first the operations that refer to the
        // counter, then the counter, and the base with its database last.
        operations.reset();
        counter.reset();
        test::settle();
        CounterDatabaseTest::TearDown();
    }
    // The texts of the visible top-level menus in bar order. A menu that is present but hidden
    // counts as absent, which is what the comparisons with the active window's menus rest on.
    QStringList menuBar()
    {
        QStringList shown;
        for (QAction* a : counter->window().menuBar()->actions())
            if (a->isVisible())
                shown << a->text();
        return shown;
    }
    // Finds a form's widget by its object name anywhere below the main window, or null if there is
    // none.
    QWidget* widget(const QString& form) { return counter->window().findChild<QWidget*>(form); }
    // The name of the menu that a right click on the window's list opens.
    QString contextMenu(const QString& form)
    {
        // The timer is set before the signal because an open popup menu holds the call in its own
        // event loop. The timer fires inside that loop, notes the popup's name and closes it,
        // which lets the emit return. Without a popup the result stays empty.
        auto* list = widget(form)->findChild<QTableView*>();
        QString opened;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = popup->objectName();
                popup->close();
            }
        });
        emit list->customContextMenuRequested(QPoint(10, 10));
        return opened;
    }

    std::unique_ptr<CounterMain> counter;
    std::unique_ptr<CounterOperations> operations;
};

TEST_F(PeopleListsWindowTest, EachPeopleListLoadsAtTheTopLeftWithItsMenusInTheMenuBarWhileItIsTheActiveOne)
{
    // One list per case: the function that opens it, its form name, the menus expected in the bar
    // and the one expected on a right click.
    struct Case {
        void (modGeneral::*show)();
        QString form;
        QStringList menus;
        QString popup;
    };
    // The texts are compared raw, as the actions hold them: a single & marks the shortcut letter,
    // and && is Qt's way to write a plain ampersand. The popup is given by object name, not by
    // text.
    const QList<Case> cases{
        {&modGeneral::showAllUsers, QStringLiteral("frmUsers"),
            {QStringLiteral("&Bearbeiten"), QStringLiteral("&Accounts"), QStringLiteral("Bestellungen && &Zahlungen"),
                QStringLiteral("&Reports")},
            QStringLiteral("mnuAccounts")},
        {&modGeneral::showAllAccounts, QStringLiteral("frmAccounts"), {QStringLiteral("&Bearbeiten")},
            QStringLiteral("mnuEdit")},
        {&modGeneral::showAllEmployees, QStringLiteral("frmEmployees"),
            {QStringLiteral("&Bearbeiten"), QStringLiteral("&Ansicht")}, QStringLiteral("mnuView")},
        {&modGeneral::showComputerLog, QStringLiteral("frmGeneralLog"), {QStringLiteral("&Bearbeiten")},
            QStringLiteral("mnuEdit")},
    };
    // Taken before a list is open, as the state the bar has to return to at the end.
    const QStringList own = menuBar();
    ASSERT_FALSE(own.isEmpty());
    QMdiArea* area = counter->window().mdiArea();
    QList<QMdiSubWindow*> subs;
    // The lists stay open as the loop goes on, so each later one is opened over those before it.
    for (const Case& c : cases) {
        (counter->general().*c.show)();
        ASSERT_NE(area->activeSubWindow(), nullptr) << c.form.toStdString();
        EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), c.form);
        subs << area->activeSubWindow();
        // The log window is left out of the position check; the other three have to sit at the
        // corner.
        if (c.form != QLatin1String("frmGeneralLog")) {
            EXPECT_EQ(subs.last()->pos(), QPoint(0, 0)) << "loads at the work area's top left, also over others";
        }
        EXPECT_EQ(menuBar(), c.menus) << c.form.toStdString();
        EXPECT_EQ(contextMenu(c.form), c.popup) << c.form.toStdString();
        EXPECT_EQ(widget(c.form)->findChild<QMenuBar*>(), nullptr) << "no menu bar of its own";
    }
    // Back and forth between them: the bar holds the active one's menus alone.
    for (int i : {0, 2, 3, 1, 0}) {
        // The last list opened was index 3, so each step of 0, 2, 3, 1, 0 changes the active
        // window. All four get their turn and the first comes round twice.
        area->setActiveSubWindow(subs[i]);
        EXPECT_EQ(menuBar(), cases[i].menus) << cases[i].form.toStdString();
    }
    // With the last list gone the main window's own menus have to be back, the same ones in the
    // same order.
    for (const Case& c : cases)
        counter->windows().unload(c.form);
    EXPECT_EQ(menuBar(), own);
    prompter.expectEmpty();
}

// Esc pressed in the list has to unload the form, so a later lookup by name gives null.
TEST_F(PeopleListsWindowTest, EscPressesTheAccountsListsCloseButton)
{
    counter->general().showAllAccounts();
    ListWindow* accounts = counter->windows().find(QStringLiteral("frmAccounts"));
    // The pointer is tested before it is used, so a list that failed to load fails the test here
    // and does not crash it.
    ASSERT_TRUE(accounts && accounts->isShown());
    auto* list = widget(QStringLiteral("frmAccounts"))->findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(list, nullptr);
    QApplication::setActiveWindow(&counter->window()); // the offscreen platform activates nothing itself
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(counter->windows().find(QStringLiteral("frmAccounts")), nullptr);
    prompter.expectEmpty();
}

TEST_F(PeopleListsWindowTest, TheSearchOpensInTheWorkAreasTopLeftCornerAndAListOpenedFromItComesOnTop)
{
    // Moves the main window off the screen's origin, so that a position of (0, 0) can be told from
    // the screen's corner.
    counter->window().move(40, 30);
    operations->operations().showSearch(QStringLiteral("User"));
    auto* search = counter->window().findChild<QDialog*>(QStringLiteral("frmSearch"));
    ASSERT_NE(search, nullptr);
    // A widget inside a work area frame is a child, and isWindow() is false for it; a dialog
    // opened on its own would give true.
    EXPECT_FALSE(search->isWindow()) << "a window of the work area, not one over the main window";
    QMdiArea* area = counter->window().mdiArea();
    QMdiSubWindow* frame = area->activeSubWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), search);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    counter->general().showAllUsers();
    ASSERT_NE(area->activeSubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), QStringLiteral("frmUsers"));
    // Qt returns the stacking order from bottom to top, so the last entry is the frame in front.
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stack.last(), area->activeSubWindow()) << "the list is on top";
    // Going back to the search has to swap the users list's menus for the search's, although both
    // windows stay open.
    area->setActiveSubWindow(frame);
    EXPECT_EQ(menuBar(), (QStringList{"&Bearbeiten", "&Aktionen", "&Reports"})) << "the search's menus in the bar";
    prompter.expectEmpty();
}

// The editor is modal and addEmployee() does not return until it closes. A polling timer therefore
// does the checking from within the dialog's event loop.
TEST_F(PeopleListsWindowTest, TheEmployeeEditorsLevelDescriptionIsSelectedWholeWheneverItChanges)
{
    bool checked = false;
    QTimer poll;
    // Ticks come before the dialog is up and while it is being checked. Those without the right
    // dialog are ignored, and the flag is set before the work so that a later tick does not repeat
    // it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || checked || dialog->objectName() != QLatin1String("frmNewEmployee"))
            return;
        checked = true;
        auto* level = dialog->findChild<QComboBox*>(QStringLiteral("txtSecurityLevel"));
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtSecurityInfo"));
        // Each value differs from the one before, so each one is a change that has to select the
        // new text afresh. Comparing the strings also needs a description of one paragraph, since
        // Qt gives paragraph breaks in selectedText() a different character than in toPlainText().
        for (const char* typed : {"4", "16", "0"}) {
            level->setEditText(QString::fromLatin1(typed));
            EXPECT_FALSE(info->toPlainText().isEmpty()) << typed;
            EXPECT_EQ(info->textCursor().selectedText(), info->toPlainText()) << typed;
        }
        // Ends the modal loop and with it the addEmployee() call below.
        dialog->reject();
    });
    poll.start(10);
    operations->operations().addEmployee();
    // Proves that the editor came up; the checks inside the timer would otherwise be skipped
    // unnoticed.
    EXPECT_TRUE(checked);
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
