#include "../CounterDatabase.h"
#include "../RegisteredDialogs.h"

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/SearchWindow.h"
#include "admin/core/tests/RecordingReports.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/sales/PaymentMode.h"
#include "admin/windows/AccessKeyYield.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/SalesScreen.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmPaymentMode.h"
#include "common/Regional.h"
#include "platform/Database.h"
#include "platform/StatementFault.h"
#include "testsupport/WaitFor.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace cafe::admin {
namespace {

// The tester's screen, 1280x1024, set before the test program's application starts.
const bool testersScreen = [] {
    static QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1280, "height": 1024}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    return true;
}();

// The running counter with a row in each list, driven by keys as the staff drive it.
class KeyboardWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        Database db = Database::open(path);
        const test::PeopleRows people = test::insertPeople(db);
        db.exec(QStringLiteral("INSERT INTO Tbl_Orders (UserID, TotalPrice, Done, Payed) VALUES (?, 4, 1, 0)"),
            {people.user});
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, Description) VALUES ('0049', 0.1, "
                               "'Deutschland')"));
        db.exec(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, Enable) VALUES "
                               "('http://cafe.example/', 30, 60, 1)"));
        db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES ('Cola', 1.5)"));
        counter = std::make_unique<CounterMain>(prompter, data, clock, &reports);
        operations = std::make_unique<CounterOperations>(*counter, prompter);
        counter->start();
        counter->window().show();
        QApplication::setActiveWindow(&counter->window()); // the offscreen platform activates nothing itself
    }
    void TearDown() override
    {
        operations.reset();
        counter.reset();
        test::settle();
        CounterDatabaseTest::TearDown();
    }

    QMdiArea* area() { return counter->window().mdiArea(); }
    // The offscreen platform activates nothing itself.
    void activateMain()
    {
        QApplication::setActiveWindow(&counter->window());
        QCoreApplication::processEvents();
    }
    QWidget* focused() { return QApplication::focusWidget(); }
    // Shows a list and gives its window, the active one in the work area; null, and a failure, when it is not.
    QMdiSubWindow* showList(const std::function<void(modGeneral&)>& show, const char* form)
    {
        show(counter->general());
        activateMain();
        QMdiSubWindow* sub = area()->activeSubWindow();
        if (!sub || sub->widget()->objectName() != QLatin1String(form)) {
            ADD_FAILURE() << form << " is not the active window";
            return nullptr;
        }
        return sub;
    }
    // The name of the menu a key opened, the menu closed again.
    QString popupAfter(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
        QString opened;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = popup->objectName();
            popup->close();
        }
        return opened;
    }
    // Runs `open` and waits for the modal dialog `form`; while it is up it is activated and handed to `look`, then
    // closed if `look` left it open.
    bool whileOpen(const QString& form, const std::function<void()>& open, const std::function<void(QDialog&)>& look)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen || dialog->objectName() != form)
                return;
            seen = true;
            QApplication::setActiveWindow(dialog);
            look(*dialog);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        poll.start(10);
        open();
        // Some commands read on the worker first and open the dialog once the answer is back.
        cafe::test::waitFor([&seen] { return seen; }, cafe::test::ProgramWaitMs);
        poll.stop();
        return seen;
    }
    // The controls Tab visits from the focused one, until it comes back.
    static QStringList tabWalk(int most = 40)
    {
        QStringList visited;
        QWidget* first = QApplication::focusWidget();
        for (QWidget* w = first; w && visited.size() < most;) {
            visited << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (w == first)
                break;
        }
        return visited;
    }
    void showSearch() { operations->operations().showSearch(QStringLiteral("User")); }

    test::RecordingReports reports;
    std::unique_ptr<CounterMain> counter;
    std::unique_ptr<CounterOperations> operations;
};

struct ListCase {
    const char* form;
    void (modGeneral::*show)();
};

const ListCase listCases[] = {
    {"frmUsers", &modGeneral::showAllUsers},
    {"frmAccounts", &modGeneral::showAllAccounts},
    {"frmEmployees", &modGeneral::showAllEmployees},
    {"frmGeneralLog", &modGeneral::showComputerLog},
    {"frmComputers", &modGeneral::showAllComputers},
    {"frmStockItems", &modGeneral::showStockItems},
    {"frmPaymentForms", &modGeneral::showPaymentForms},
    {"frmPhoneNumbers", &modGeneral::showPhoneNumbers},
    {"frmScreenSaver", &modGeneral::showScreenSaverSites},
    {"frmOrders", &modGeneral::showNotPayedOrders},
};

TEST_F(KeyboardWindowTest, TabLeavesEveryListsGridAndCtrlF4ClosesTheList)
{
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.form);
        QMdiSubWindow* sub = showList(c.show, c.form);
        ASSERT_NE(sub, nullptr);
        auto* grid = sub->widget()->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(focused(), grid) << "an opened list takes the keys";
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_NE(focused(), grid);
        EXPECT_TRUE(sub->isAncestorOf(focused())) << "on to the list's next control";
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), grid);
        QTest::keyClick(grid, Qt::Key_F4, Qt::ControlModifier);
        EXPECT_FALSE(counter->windows().isLoaded(QString::fromLatin1(c.form)));
        test::settle();
    }
    prompter.expectEmpty();
}

// Whatever a double click on a list's row opens, Return on the row opens too: "Alle Users" says "Doppelklicken ...
// bearbeiten", and Return did nothing there nor in any other list.
TEST_F(KeyboardWindowTest, ReturnOnARowOpensWhatADoubleClickOpensInEveryList)
{
    // The name of the dialog `act` opened, closed again; empty when none opened.
    const auto dialogBy = [](const std::function<void()>& act) {
        QString opened;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!opened.isEmpty())
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                    opened = dialog->objectName();
                    dialog->done(QDialog::Rejected);
                    return;
                }
        });
        poll.start(10);
        act();
        cafe::test::waitFor([&] { return !opened.isEmpty(); }, cafe::test::ProgramWaitMs);
        poll.stop();
        test::settle();
        return opened;
    };
    const ListCase opening[] = {
        {"frmUsers", &modGeneral::showAllUsers},
        {"frmEmployees", &modGeneral::showAllEmployees},
        {"frmComputers", &modGeneral::showAllComputers},
        {"frmPhoneNumbers", &modGeneral::showPhoneNumbers},
        {"frmScreenSaver", &modGeneral::showScreenSaverSites},
    };
    for (const ListCase& c : opening) {
        SCOPED_TRACE(c.form);
        (counter->general().*c.show)();
        activateMain();
        QWidget* window = counter->window().findChild<QWidget*>(QString::fromLatin1(c.form));
        ASSERT_NE(window, nullptr);
        ListWindow* list = counter->windows().find(QString::fromLatin1(c.form));
        ASSERT_TRUE(list && list->list().writtenRows() > 0);
        auto* grid = window->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        list->list().setCurrentRow(0);
        const QString byMouse = dialogBy([&] { emit grid->doubleClicked(grid->currentIndex()); });
        ASSERT_FALSE(byMouse.isEmpty());
        activateMain();
        grid->setFocus();
        list->list().setCurrentRow(0);
        EXPECT_EQ(dialogBy([&] { QTest::keyClick(grid, Qt::Key_Return); }).toStdString(), byMouse.toStdString());
        counter->windows().unload(QString::fromLatin1(c.form));
        test::settle();
    }
    prompter.expectEmpty();
}

// The dialogs with a grid by keyboard: Tab reaches the grid from the first control, its current cell stands in a
// shown column (the arrow keys do nothing from a hidden one), Down walks it, Return does what a double click does,
// and after that Tab comes round to the grid again, where the arrow keys walk it.
TEST_F(KeyboardWindowTest, TheKeysWalkTheGridOfEveryDialogThatHasOne)
{
    Database db = Database::open(path);
    db.exec(QStringLiteral("INSERT INTO Tbl_Stocks (StockName, SinglePrice) VALUES ('Wasser', 1)"));
    for (const auto& [minutes, money] : {std::pair{30, 1.5}, std::pair{60, 2.5}, std::pair{120, 4.0}})
        db.exec(QStringLiteral("INSERT INTO Tbl_ProgressiveRate (Time, Money) VALUES (?, ?)"), {minutes, money});
    // The price steps open from the rates' dialog, which closes again once they did.
    const auto fromTheRates = [this] {
        QTimer poll;
        bool clicked = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* rates = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (clicked || !rates || rates->objectName() != QLatin1String("frmSetRate"))
                return;
            clicked = true;
            rates->findChild<QPushButton*>(QStringLiteral("cmdProgressiveRate"))->click();
            rates->done(QDialog::Rejected);
        });
        poll.start(10);
        counter->window().findChild<QAction*>(QStringLiteral("mnuSetRate"))->trigger();
    };
    struct Case {
        const char* form;
        std::function<void()> open;
        const char* grid;
        // What Return on the second row did; empty when all is well.
        std::function<std::string(QWidget& dialog)> afterReturn;
    };
    const Case cases[] = {
        {"frmOrdersOnDesk",
            [this] { counter->window().findChild<QAbstractButton*>(QStringLiteral("cmdNewOrder"))->click(); }, "List",
            [](QWidget& d) -> std::string {
                const auto* name = d.findChild<QLineEdit*>(QStringLiteral("txtStockItemName"));
                if (name->text() != QLatin1String("Wasser"))
                    return "goods taken: " + name->text().toStdString();
                const QWidget* next = QApplication::focusWidget();
                if (!next || next->objectName() != QLatin1String("txtQuantity"))
                    return "the quantity is not next";
                return {};
            }},
        // A price step has no double click: Return leaves the dialog open, with the step in its boxes untouched.
        {"frmProgressiveRate", fromTheRates, "Grid",
            [](QWidget& d) -> std::string {
                if (!d.isVisible())
                    return "the dialog closed";
                if (!d.findChild<QLineEdit*>(QStringLiteral("txtTime"))->text().isEmpty())
                    return "a step went into the boxes";
                return {};
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const auto walk = [&](QWidget& d) {
            QWidget* start = focused();
            for (int i = 0; i < 30 && focused() && focused()->objectName() != QLatin1String(c.grid); ++i)
                QTest::keyClick(focused(), Qt::Key_Tab);
            auto* grid = qobject_cast<QTableView*>(focused());
            ASSERT_NE(grid, nullptr) << "from " << (start ? start->objectName().toStdString() : "nothing");
            ASSERT_GE(grid->model()->rowCount(), 2);
            grid->setCurrentIndex(grid->model()->index(0, grid->currentIndex().column()));
            EXPECT_FALSE(grid->isColumnHidden(grid->currentIndex().column()));
            QTest::keyClick(grid, Qt::Key_Down);
            EXPECT_EQ(grid->currentIndex().row(), 1);
            QTest::keyClick(grid, Qt::Key_Return);
            if (c.afterReturn) {
                EXPECT_EQ(c.afterReturn(d), "");
            }
            // Tab comes round to the grid again after what Return did, and the arrow keys walk it at once.
            test::settle();
            for (int i = 0; i < 30 && focused() && focused() != grid; ++i)
                QTest::keyClick(focused(), Qt::Key_Tab);
            ASSERT_EQ(focused(), grid);
            const int row = grid->currentIndex().row();
            QTest::keyClick(grid, row + 1 < grid->model()->rowCount() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_NE(grid->currentIndex().row(), row) << "after Return";
        };
        EXPECT_TRUE(whileOpen(QString::fromLatin1(c.form), c.open, walk));
    }
    prompter.expectEmpty();
}

// X11's key bindings close a window of the work area by Ctrl+W only; the cafe's staff close a list by Ctrl+F4.
TEST_F(KeyboardWindowTest, CtrlF4ClosesAListAndTheSearchAlsoWhereThePlatformClosesByCtrlW)
{
    const auto closeByCtrlWOnly = [](QMdiSubWindow& sub) {
        for (QAction* a : sub.systemMenu()->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W)});
    };
    for (const auto& [form, show] : {std::pair<const char*, std::function<void()>>{"frmUsers",
                                         [this] { counter->general().showAllUsers(); }},
             std::pair<const char*, std::function<void()>>{"frmSearch", [this] { showSearch(); }}}) {
        SCOPED_TRACE(form);
        show();
        activateMain();
        QPointer<QMdiSubWindow> sub = area()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->widget()->objectName(), QLatin1String(form));
        closeByCtrlWOnly(*sub);
        ASSERT_TRUE(sub->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
        test::settle();
        EXPECT_TRUE(!sub || !sub->isVisible());
    }
    prompter.expectEmpty();
}

// A list that goes, closed by the staff or by itself (reloaded to nothing), leaves the keys in the list below it.
TEST_F(KeyboardWindowTest, TheListBelowTakesTheKeysWhenTheActiveListGoes)
{
    for (const bool byItself : {false, true}) {
        SCOPED_TRACE(byItself ? "by itself" : "Ctrl+F4");
        counter->general().showAllUsers();
        counter->general().showAllEmployees();
        activateMain();
        ASSERT_EQ(area()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmEmployees"));
        if (byItself) {
            // It tells why in a message box first: the main window is not active while the list goes.
            QApplication::setActiveWindow(nullptr);
            counter->windows().unload(QStringLiteral("frmEmployees"));
            test::settle();
            activateMain();
        } else {
            QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
        }
        test::settle();
        QMdiSubWindow* below = area()->activeSubWindow();
        ASSERT_NE(below, nullptr);
        EXPECT_EQ(below->widget()->objectName(), QStringLiteral("frmUsers"));
        EXPECT_EQ(focused(), below->widget()->findChild<QTableView*>());
        counter->windows().unload(QStringLiteral("frmUsers"));
        test::settle();
    }
    prompter.expectEmpty();
}

TEST_F(KeyboardWindowTest, AListsOwnMenusOpenByAltLetterAndF10)
{
    struct Case {
        const char* form;
        std::function<void(modGeneral&)> show;
        QList<std::pair<Qt::Key, const char*>> menus;
    };
    const QList<Case> cases{
        {"frmUsers", &modGeneral::showAllUsers,
            {{Qt::Key_B, "mnuEdit"}, {Qt::Key_A, "mnuAccounts"}, {Qt::Key_Z, "mnuOrdersAndPayments"}, {Qt::Key_R, "mnuReports"}}},
        {"frmAccounts", &modGeneral::showAllAccounts, {{Qt::Key_B, "mnuEdit"}}},
        {"frmEmployees", &modGeneral::showAllEmployees, {{Qt::Key_B, "mnuEdit"}, {Qt::Key_A, "mnuView"}}},
        {"frmGeneralLog", &modGeneral::showComputerLog, {{Qt::Key_B, "mnuEdit"}}},
        {"frmSearch", [this](modGeneral&) { showSearch(); },
            {{Qt::Key_B, "mnuEdit"}, {Qt::Key_A, "mnuAction"}, {Qt::Key_R, "mnuReport"}}},
    };
    QMenuBar* bar = counter->window().menuBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        c.show(counter->general());
        activateMain();
        QWidget* window = counter->window().findChild<QWidget*>(QString::fromLatin1(c.form));
        ASSERT_NE(window, nullptr);
        ASSERT_NE(area()->activeSubWindow(), nullptr);
        EXPECT_TRUE(area()->activeSubWindow()->isAncestorOf(window));
        QWidget* grid = window->findChild<QTableView*>();
        grid->setFocus();
        for (const auto& [key, menu] : c.menus) {
            // A letter that a button of the window shares goes to each in turn.
            QString opened;
            for (int i = 0; i < 3 && opened.isEmpty(); ++i)
                opened = popupAfter(focused(), key, Qt::AltModifier);
            EXPECT_EQ(opened.toStdString(), menu);
            grid->setFocus();
        }
        EXPECT_EQ(popupAfter(grid, Qt::Key_F10).toStdString(), c.menus.first().second);
        QStringList inBar;
        for (QAction* a : bar->actions())
            inBar << a->objectName();
        EXPECT_EQ(inBar.size(), c.menus.size()) << inBar.join(QLatin1Char(' ')).toStdString()
                                                << ": the main window's menus leave the bar, not only hide";
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F4, Qt::ControlModifier);
        test::settle();
        EXPECT_EQ(counter->window().findChild<QWidget*>(QString::fromLatin1(c.form)) == nullptr
                      || !counter->window().findChild<QWidget*>(QString::fromLatin1(c.form))->isVisible(),
            true)
            << "closed by Ctrl+F4";
    }
    EXPECT_EQ(popupAfter(&counter->window(), Qt::Key_F10).toStdString(), "mnuFile");
    prompter.expectEmpty();
}

TEST_F(KeyboardWindowTest, TheMainWindowsAltUReachesTheUsersMenu)
{
    activateMain();
    QString opened;
    for (int i = 0; i < 3 && opened.isEmpty(); ++i)
        opened = popupAfter(&counter->window(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(opened.toStdString(), "mnuUsers");
    // Also after a list with menus of its own was active and closed again.
    counter->general().showAllEmployees();
    activateMain();
    QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
    test::settle();
    opened.clear();
    for (int i = 0; i < 3 && opened.isEmpty(); ++i)
        opened = popupAfter(&counter->window(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(opened.toStdString(), "mnuUsers");
    prompter.expectEmpty();
}

TEST_F(KeyboardWindowTest, TheActiveListsCommandHasASharedKeyAndTheMainWindowsKeepsIt)
{
    auto* rate = counter->window().findChild<QAction*>(QStringLiteral("mnuSetRate"));
    ASSERT_NE(rate, nullptr);
    counter->general().showAllComputers();
    activateMain();
    QWidget* computers = counter->window().findChild<QWidget*>(QStringLiteral("frmComputers"));
    ASSERT_NE(computers, nullptr);
    auto* report = computers->findChild<QAction*>(QStringLiteral("mnuReportComputerUsage"));
    ASSERT_NE(report, nullptr);
    int reports = 0;
    QObject::connect(report, &QAction::triggered, [&reports] { ++reports; });
    // The report's handler asks for a selected computer: whatever it asks, the key reached it.
    report->disconnect(computers);
    QTest::keyClick(focused(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(rate->shortcut(), QKeySequence(QStringLiteral("Ctrl+R"))) << "still shown in its menu";
    // Without the list the key is the cafe rate's again.
    QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
    test::settle();
    bool rateOpened = whileOpen(QStringLiteral("frmSetRate"),
        [this] { QTest::keyClick(&counter->window(), Qt::Key_R, Qt::ControlModifier); }, [](QDialog&) {});
    EXPECT_TRUE(rateOpened);
}

TEST_F(KeyboardWindowTest, TheWorkstationStockAndPaymentFormListsOpenAtTheWorkAreasTopLeftAlsoOverAnother)
{
    counter->general().showAllUsers();
    for (const auto& [show, form] :
        {std::pair{&modGeneral::showAllComputers, "frmComputers"}, std::pair{&modGeneral::showStockItems, "frmStockItems"},
            std::pair{&modGeneral::showPaymentForms, "frmPaymentForms"},
            std::pair{&modGeneral::showPhoneNumbers, "frmPhoneNumbers"},
            std::pair{&modGeneral::showScreenSaverSites, "frmScreenSaver"}}) {
        SCOPED_TRACE(form);
        (counter->general().*show)();
        QMdiSubWindow* sub = area()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->widget()->objectName().toStdString(), form);
        EXPECT_EQ(sub->pos(), QPoint(0, 0));
    }
}

// The editors: what has the focus when each opens, and where Tab goes from there.
TEST_F(KeyboardWindowTest, EveryEditorOpensWithItsFirstFieldFocused)
{
    const struct {
        const char* menu;
        const char* form;
        const char* first;
    } editors[] = {
        {"mnuAddNewStockItem", "frmNewStock", "txtStockName"},
        {"mnuNewEmployee", "frmNewEmployee", "txtFirstName"},
        {"mnuClientConfig", "frmClientConfig", "txtDisclaimer"},
        {"mnuNewUser", "frmNewUser", "txtFirstName"},
        {"mnuNewAccount", "frmNewAccount", "txtUserName"},
        {"mnuAddNewComputer", "frmNewComputer", "txtComputerName"},
        {"mnuAddNewPaymentForm", "frmNewPaymentForm", "txtPaymentForm"},
        {"mnuAddNewPrefix", "frmIPPhone", "txtPrefix"},
        {"mnuAddNewScreenSaverSite", "frmNewScreenSaver", "txtURL"},
        {"mnuSetRate", "frmSetRate", "txtMinRate"},
        {"mnuSpecialOffers", "frmSpecialOffer", "cboEveryDayStartTime"},
        {"mnuApplication", "frmAppConfig", "txtDataBaseName"},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.form);
        QString focus;
        const bool opened = whileOpen(QString::fromLatin1(e.form),
            [&] { counter->window().findChild<QAction*>(QString::fromLatin1(e.menu))->trigger(); },
            [&](QDialog&) { focus = focused() ? focused()->objectName() : QString(); });
        EXPECT_TRUE(opened);
        EXPECT_EQ(focus.toStdString(), e.first);
        test::settle();
    }
}

// Alt with a letter that is no access key of the editor types nothing into its field: "01.09.1990e" after an Alt+E.
TEST_F(KeyboardWindowTest, AnAltLetterThatIsNoAccessKeyTypesNothing)
{
    for (const auto& [menu, form] : {std::pair{"mnuNewUser", "frmNewUser"}, std::pair{"mnuNewAccount", "frmNewAccount"}}) {
        SCOPED_TRACE(form);
        QString typed;
        int tried = 0;
        EXPECT_TRUE(whileOpen(QString::fromLatin1(form),
            [&] { counter->window().findChild<QAction*>(QString::fromLatin1(menu))->trigger(); },
            [&](QDialog& d) {
                auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(box, nullptr);
                QTest::keyClicks(box, QStringLiteral("Anna"));
                const QList<QKeySequence> taken = AccessKeyYield::accessKeys(d);
                for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter) {
                    if (taken.contains(QKeySequence(Qt::ALT | Qt::Key(letter))))
                        continue;
                    QTest::keyClick(box, Qt::Key(letter), Qt::AltModifier);
                    ++tried;
                }
                typed = box->text();
            }));
        EXPECT_GT(tried, 0);
        EXPECT_EQ(typed.toStdString(), "Anna");
    }
}

TEST_F(KeyboardWindowTest, TheAccountEditorsPagesTheRatesAndThePaymentTabInReadingOrder)
{
    QStringList userPage, amountPage;
    EXPECT_TRUE(whileOpen(QStringLiteral("frmNewAccount"),
        [this] { counter->window().findChild<QAction*>(QStringLiteral("mnuNewAccount"))->trigger(); },
        [&](QDialog& d) {
            userPage = tabWalk();
            d.findChild<QTabWidget*>(QStringLiteral("TabStrip"))->setCurrentIndex(1);
            d.findChild<QWidget*>(QStringLiteral("txtAccountType"))->setFocus();
            amountPage = tabWalk();
        }));
    EXPECT_EQ(userPage.join(QLatin1Char(' ')).toStdString(),
        "txtUserName txtPassWord chkLoggedIn txtRootCafe txtLastLogin txtLastComputer cboExpiringDays txtDateExpiring chkAllowPhoneCalls chkEnabled CmdSave cmdCancel qt_tabwidget_tabbar");
    EXPECT_EQ(amountPage.mid(0, 8).join(QLatin1Char(' ')).toStdString(),
        "txtAccountType txtAmount cmdReset txtAddAmount CmdAmountPlus cmdAmountMinus chkEnabled CmdSave");

    QStringList rates;
    EXPECT_TRUE(whileOpen(QStringLiteral("frmSetRate"),
        [this] { counter->window().findChild<QAction*>(QStringLiteral("mnuSetRate"))->trigger(); },
        [&](QDialog&) { rates = tabWalk(); }));
    EXPECT_EQ(rates.join(QLatin1Char(' ')).toStdString(),
        "txtMinRate txtMaxRate txtCurrentRate txtWaitForRecalcAfterLogin SlideWait txtMinAmountForTouristAccount optDynamicLinear cmdProgressiveRate cmdOK cmdCancel");

    PaymentMode payment({prompter, counter->presenter(), &operations->dialogs()}, counter->presenter().dataAccess(), {});
    payment.setAction(QStringLiteral("PayAccount"));
    payment.setField(QStringLiteral("txtAmount"), Regional::currencyText(5));
    frmPaymentMode dialog(payment);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The amount, locked unless a special offer is paid, takes no typing and Tab passes it by.
    dialog.findChild<QWidget*>(QStringLiteral("txtPaymentMode"))->setFocus();
    EXPECT_EQ(tabWalk().join(QLatin1Char(' ')).toStdString(),
        "txtPaymentMode chkSpecialOffer cmdSetDefault cmdOK cmdCancel");
    dialog.hide();
}

// Price steps typed one after another by keys: minutes, Tab, amount, Alt+H, and the next step's minutes.
TEST_F(KeyboardWindowTest, PriceStepsAreTypedOneAfterAnotherAndAStepTakenBackIsChangedInItsBoxes)
{
    const auto type = [this](const QString& text) { QTest::keyClicks(focused(), text); };
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), key, modifiers);
        // A button's Alt+letter clicks it once its pressed look has shown.
        const QList<QPushButton*> buttons = focused()->window()->findChildren<QPushButton*>();
        cafe::test::waitFor([&buttons] { return std::none_of(buttons.begin(), buttons.end(),
                                             [](const QPushButton* b) { return b->isDown(); }); },
            cafe::test::ProgramWaitMs);
    };
    QStringList minutes;
    QString focusAfterEdit, boxAfterEdit;
    EXPECT_TRUE(whileOpen(QStringLiteral("frmSetRate"),
        [this] { counter->window().findChild<QAction*>(QStringLiteral("mnuSetRate"))->trigger(); },
        [&](QDialog& rates) {
            EXPECT_TRUE(whileOpen(QStringLiteral("frmProgressiveRate"),
                [&] { rates.findChild<QPushButton*>(QStringLiteral("cmdProgressiveRate"))->click(); },
                [&](QDialog& d) {
                    ASSERT_EQ(focused()->objectName(), QStringLiteral("txtTime"));
                    for (const auto& [time, money] : {std::pair{"60", "5"}, std::pair{"120", "9"}}) {
                        type(QString::fromLatin1(time));
                        press(Qt::Key_Tab);
                        type(QString::fromLatin1(money));
                        press(Qt::Key_H, Qt::AltModifier);
                    }
                    const QAbstractItemModel* grid = d.findChild<QTableView*>(QStringLiteral("Grid"))->model();
                    for (int row = 0; row < grid->rowCount(); ++row)
                        minutes << grid->index(row, 0).data().toString();
                    press(Qt::Key_B, Qt::AltModifier); // the last step, which is current, back into the boxes
                    focusAfterEdit = focused()->objectName();
                    boxAfterEdit = d.findChild<QLineEdit*>(QStringLiteral("txtTime"))->text();
                }));
        }));
    EXPECT_EQ(minutes.join(QLatin1Char(' ')).toStdString(), "60 120");
    EXPECT_EQ(focusAfterEdit.toStdString(), "txtTime");
    EXPECT_EQ(boxAfterEdit.toStdString(), "120");
    prompter.expectEmpty();
}

// A time typed into the combo that has the focus replaces its text, whether Tab, the opening or a tab page put the
// focus there.
TEST_F(KeyboardWindowTest, ASpecialOffersTimeTypedAfterTheOpeningOrATabPageReplacesTheOldOne)
{
    QString everyDay, monday, mondayFocus;
    EXPECT_TRUE(whileOpen(QStringLiteral("frmSpecialOffer"),
        [this] { counter->window().findChild<QAction*>(QStringLiteral("mnuSpecialOffers"))->trigger(); },
        [&](QDialog& d) {
            test::settle();
            QTest::keyClicks(focused(), QStringLiteral("08:00"));
            everyDay = d.findChild<QComboBox*>(QStringLiteral("cboEveryDayStartTime"))->currentText();
            d.findChild<QTabWidget*>(QStringLiteral("TabStrip"))->setCurrentIndex(1);
            test::settle();
            mondayFocus = focused()->objectName();
            QTest::keyClicks(focused(), QStringLiteral("14:30"));
            monday = d.findChild<QComboBox*>(QStringLiteral("cboMoStartTime"))->currentText();
        }));
    EXPECT_EQ(everyDay.toStdString(), "08:00");
    EXPECT_EQ(mondayFocus.toStdString(), "cboMoStartTime");
    EXPECT_EQ(monday.toStdString(), "14:30");
}

TEST_F(KeyboardWindowTest, ThePaymentsWindowOpensInItsGridSoTheArrowsChooseThePaymentToPrint)
{
    Database db = Database::open(path);
    const auto pay = [&db](int hour) {
        return db.insert(QStringLiteral("INSERT INTO Tbl_Payments (UserID, EmployeeID, PaymentFormID, Amount, "
                                        "PaymentDate, OrderID, AccountID) VALUES (1, 1, 1, 5, ?, 0, 1)"),
            {QDateTime(QDate(2026, 11, 30), QTime(hour, 0))});
    };
    pay(9);
    const qint64 older = pay(8);
    QString opened;
    QStringList walk;
    bool open = false;
    counter->salesScreen().onModalShown = [&](QDialog& d) {
        QApplication::setActiveWindow(&d);
        test::settle();
        opened = focused() ? focused()->objectName() : QString();
        walk = tabWalk();
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClick(focused(), Qt::Key_Space);
        // Esc opens no document in a list: it closes the window.
        QTest::keyClick(focused(), Qt::Key_Escape);
        open = d.isVisible();
        if (open)
            d.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    };
    counter->general().showLastAccountPayments();
    EXPECT_EQ(opened.toStdString(), "Grid");
    EXPECT_EQ(walk.join(QLatin1Char(' ')).toStdString(), "Grid cmdPrintInvoice cmdClose");
    EXPECT_FALSE(open);
    EXPECT_EQ(reports.calls, QStringList({"printAccountInvoice()"}));
    EXPECT_EQ(ModGlobal::getLastPaymentID(), int(older)) << "the second payment, newest first";
    prompter.expectEmpty();
}

TEST_F(KeyboardWindowTest, TheSearchTabsFromItsButtonToTheResultsAndIsActiveAgainAfterATopUp)
{
    Database::open(path).exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountType = 'DYNAMIC', AccountAmount = 5, "
                                             "CurrentRate = 0, RootCafe = '1'"));
    showSearch();
    activateMain();
    QMdiSubWindow* search = area()->activeSubWindow();
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(search->widget()->objectName(), QStringLiteral("frmSearch"));
    auto* lastName = search->findChild<QLineEdit*>(QStringLiteral("txtLastName"));
    ASSERT_EQ(focused(), lastName);
    QTest::keyClicks(lastName, QStringLiteral("Ern"));
    QTest::keyClick(lastName, Qt::Key_Return);
    auto* grid = search->findChild<QTableView*>(QStringLiteral("Grid"));
    ASSERT_TRUE(cafe::test::waitFor([grid] { return grid->model()->rowCount() >= 1; }, cafe::test::ProgramWaitMs))
        << "the search reads on the worker";
    QStringList walk;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        walk << focused()->objectName();
    }
    EXPECT_EQ(walk.join(QLatin1Char(' ')).toStdString(), "chkSearchWhileTyping cmdSearch Grid cmdClose");
    QTest::keyClick(focused(), Qt::Key_Backtab);
    ASSERT_EQ(focused(), grid);
    QTest::keyClick(grid, Qt::Key_Down);
    bool booked = false;
    EXPECT_TRUE(whileOpen(QStringLiteral("frmNewAccount"), [&] { QTest::keyClick(grid, Qt::Key_F5); },
        [&](QDialog& d) {
            booked = d.findChild<QTabWidget*>(QStringLiteral("TabStrip"))->currentIndex() == 1;
            d.findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
        }));
    EXPECT_TRUE(booked) << "on the booking page";
    test::settle();
    activateMain();
    EXPECT_EQ(area()->activeSubWindow(), search);
    EXPECT_EQ(focused(), grid) << "the staff go on in the results";
    EXPECT_EQ(counter->presenter().panelText(3).toStdString(), SearchWindow::hintText().toStdString())
        << "the editor took its hint away";
    // Back from another window of the work area, its hint is the search's again.
    counter->general().showAllEmployees();
    ASSERT_TRUE(cafe::test::waitFor([&] { return area()->activeSubWindow() != search; }, cafe::test::ProgramWaitMs));
    area()->setActiveSubWindow(search);
    EXPECT_EQ(counter->presenter().panelText(3).toStdString(), SearchWindow::hintText().toStdString());
    prompter.expectEmpty();
}

TEST_F(KeyboardWindowTest, ANewEmployeeSavedFromTheEmployeesListLeavesTheKeysInItsRefilledGrid)
{
    counter->general().showAllEmployees();
    activateMain();
    QMdiSubWindow* list = area()->activeSubWindow();
    ASSERT_NE(list, nullptr);
    auto* grid = list->widget()->findChild<QTableView*>();
    ASSERT_EQ(focused(), grid);
    ASSERT_TRUE(cafe::test::waitFor([grid] { return grid->model()->rowCount() >= 1; }, cafe::test::ProgramWaitMs));
    const int rows = grid->model()->rowCount();
    const auto typeInto = [](QDialog& d, const char* field, const QString& text) {
        QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(field));
        if (auto* combo = qobject_cast<QComboBox*>(w))
            w = combo->lineEdit();
        QTest::keyClicks(w, text);
    };
    EXPECT_TRUE(whileOpen(
        QStringLiteral("frmNewEmployee"), [&] { QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier); },
        [&](QDialog& d) {
            typeInto(d, "txtFirstName", QStringLiteral("Lena"));
            typeInto(d, "txtLastName", QStringLiteral("Lang"));
            typeInto(d, "txtPassword", QStringLiteral("geheim"));
            typeInto(d, "txtSecurityLevel", QStringLiteral("2"));
            d.findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
        }));
    EXPECT_TRUE(cafe::test::waitFor([&] { return grid->model()->rowCount() == rows + 1; }, cafe::test::ProgramWaitMs))
        << "the list shows the new employee";
    activateMain();
    EXPECT_EQ(area()->activeSubWindow(), list);
    EXPECT_EQ(focused(), grid);
    prompter.expectEmpty();
}


// A group of option buttons is one stop, where Tab reaches one of them and the arrows choose: its first button.
QWidget* stopOf(QWidget* w)
{
    auto* option = qobject_cast<QRadioButton*>(w);
    if (!option || !option->autoExclusive())
        return w;
    return option->parentWidget()->findChild<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// The controls of a window that Tab should reach as it stands (the current page of its tabs).
QList<QWidget*> tabStops(QWidget& window)
{
    QList<QWidget*> stops;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && !qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
            && !stops.contains(stopOf(w)))
            stops << stopOf(w);
    return stops;
}

// The stops that `key` (Tab or Shift+Tab) visits from `first` until the focus comes back or leaves the window.
QList<QWidget*> walk(QWidget& window, QWidget* first, Qt::Key key, const QList<QWidget*>& stops)
{
    const auto stopAt = [&](QWidget* w) {
        while (w && w != &window && !stops.contains(stopOf(w)))
            w = w->parentWidget();
        return w ? stopOf(w) : nullptr;
    };
    first->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> visited{first};
    for (int i = 0; i < 2 * stops.size() + 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget* at = stopAt(QApplication::focusWidget());
        if (!at || at == first || at == &window)
            break;
        visited << at;
    }
    return visited;
}

QString names(const QList<QWidget*>& widgets)
{
    QStringList n;
    for (const QWidget* w : widgets)
        n << w->objectName();
    return n.join(QLatin1Char(' '));
}

// Shows the window and brings each page of its tabs forward in turn (the window itself when it has none) for `look`.
void forEachPage(QWidget& window, const std::function<void(int page)>& look)
{
    window.show();
    QApplication::setActiveWindow(window.window());
    test::settle();
    const QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tabs.isEmpty())
            tabs.first()->setCurrentIndex(page);
        test::settle();
        look(page);
    }
    window.hide();
}

// Tab and Shift+Tab from a window's first control reach every control of each page of its tabs and its buttons.
void expectNoTabTrap(QWidget* dialog, const QString& formName)
{
    ASSERT_NE(dialog, nullptr) << formName.toStdString();
    forEachPage(*dialog, [&](int page) {
        const QList<QWidget*> stops = tabStops(*dialog);
        if (stops.isEmpty())
            return;
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            const QList<QWidget*> seen = walk(*dialog, stops.first(), key, stops);
            QList<QWidget*> missed;
            for (QWidget* w : stops)
                if (!seen.contains(w))
                    missed << w;
            EXPECT_TRUE(missed.isEmpty()) << formName.toStdString() << " page " << page
                                          << (key == Qt::Key_Tab ? " Tab" : " Shift+Tab") << " visits "
                                          << names(seen).toStdString() << " but never "
                                          << names(missed).toStdString();
        }
    });
}

TEST_F(KeyboardWindowTest, TabAndShiftTabReachEveryControlOfEveryPageOfEveryDialog)
{
    test::forEveryRegisteredDialog(*counter, *operations, expectNoTabTrap);
    test::forEveryListDialog(*counter, expectNoTabTrap);
    showSearch();
    expectNoTabTrap(counter->window().findChild<QDialog*>(QStringLiteral("frmSearch")), QStringLiteral("frmSearch"));
}

// The letters of one menu's entries, or of one window's controls on the page shown: a letter that two share moves
// Alt between them rather than pressing one. What the staff use deliberately shared stands apart and is not walked
// here: a quick button of the main window yields its letter to a menu title or an earlier quick button (it then shows
// no underline), and a window of the work area takes its letters before the menu bar's.
QStringList sharedLetters(const QStringList& captions)
{
    QMap<QKeySequence, QString> seen;
    QStringList shared;
    for (const QString& caption : captions) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty())
            continue;
        if (seen.contains(key))
            shared << seen.value(key) + QStringLiteral(" / ") + caption;
        seen.insert(key, caption);
    }
    return shared;
}

void expectOneKeyPerEntry(const QMenu& menu, QSet<const QMenu*>& walked)
{
    if (walked.contains(&menu))
        return;
    walked.insert(&menu);
    QStringList captions;
    for (const QAction* a : menu.actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        captions << a->text();
        if (a->menu())
            expectOneKeyPerEntry(*a->menu(), walked);
    }
    const QStringList shared = sharedLetters(captions);
    EXPECT_TRUE(shared.isEmpty()) << "menu " << menu.objectName().toStdString() << " \""
                                  << menu.title().toStdString() << "\": " << shared.join(QStringLiteral(", ")).toStdString();
}

void expectOneKeyPerControl(QWidget* window, const QString& formName)
{
    ASSERT_NE(window, nullptr) << formName.toStdString();
    forEachPage(*window, [&](int page) {
        QStringList captions;
        for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(window))
                captions << b->text();
        for (const QTabBar* bar : window->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisibleTo(window) && bar->isTabVisible(i))
                    captions << bar->tabText(i);
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() && label->isVisibleTo(window))
                captions << label->text();
        for (const QGroupBox* group : window->findChildren<QGroupBox*>())
            if (group->isVisibleTo(window))
                captions << group->title();
        const QStringList shared = sharedLetters(captions);
        EXPECT_TRUE(shared.isEmpty()) << formName.toStdString() << " page " << page << ": "
                                      << shared.join(QStringLiteral(", ")).toStdString();
    });
}

TEST_F(KeyboardWindowTest, NoTwoEntriesOfAMenuAndNoTwoControlsOfAWindowShareALetter)
{
    QSet<const QMenu*> walked;
    for (const QAction* title : counter->window().menuBar()->actions())
        if (title->menu())
            expectOneKeyPerEntry(*title->menu(), walked);
    // Each list's own menus and pop-up menu, and its buttons.
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.form);
        QMdiSubWindow* sub = showList(c.show, c.form);
        ASSERT_NE(sub, nullptr);
        for (const QMenu* menu : sub->widget()->findChildren<QMenu*>())
            expectOneKeyPerEntry(*menu, walked);
        for (const QAction* title : counter->window().menuBar()->actions())
            if (title->menu())
                expectOneKeyPerEntry(*title->menu(), walked);
        expectOneKeyPerControl(sub->widget(), QString::fromLatin1(c.form));
        sub->show();
        counter->windows().unload(QString::fromLatin1(c.form));
        test::settle();
    }
    showSearch();
    auto* search = counter->window().findChild<QWidget*>(QStringLiteral("frmSearch"));
    ASSERT_NE(search, nullptr);
    for (const QMenu* menu : search->findChildren<QMenu*>())
        expectOneKeyPerEntry(*menu, walked);
    expectOneKeyPerControl(search, QStringLiteral("frmSearch"));
    EXPECT_GT(walked.size(), 30) << "the menus were walked";

    EXPECT_GT(test::forEveryRegisteredDialog(*counter, *operations, expectOneKeyPerControl), 15);
    test::forEveryListDialog(*counter, expectOneKeyPerControl);
    EXPECT_TRUE(whileOpen(QStringLiteral("frmAppConfig"),
        [this] { counter->window().findChild<QAction*>(QStringLiteral("mnuApplication"))->trigger(); },
        [](QDialog& d) {
            expectOneKeyPerControl(&d, QStringLiteral("frmAppConfig"));
            d.show();
        }));
}

// The active window's access keys are its own: the main window's quick buttons that share a letter wait.
TEST_F(KeyboardWindowTest, TheSearchsAccessKeysWinOverTheMainWindowsQuickButtons)
{
    auto* online = counter->window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers"));
    ASSERT_NE(online, nullptr);
    online->disconnect(); // its list is not what is looked at here
    int clicks = 0;
    QObject::connect(online, &QPushButton::clicked, [&clicks] { ++clicks; });
    showSearch();
    activateMain();
    QMdiSubWindow* search = area()->activeSubWindow();
    ASSERT_NE(search, nullptr);
    auto* tabs = search->findChild<QTabWidget*>(QStringLiteral("TabStrip"));
    ASSERT_TRUE(search->isAncestorOf(focused()));
    QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), 1) << "Acc&ounts at the first press";
    EXPECT_TRUE(search->isAncestorOf(focused())) << focused()->objectName().toStdString();
    QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier);
    test::settle();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(online->text().toStdString(), "Online Users") << "no underlined letter while it has no key";
    // Without the search the letter is the quick button's again.
    QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
    test::settle();
    activateMain();
    EXPECT_EQ(online->text().toStdString(), "&Online Users");
    QTest::keyClick(&counter->window(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(cafe::test::waitFor([&clicks] { return clicks == 1; }, cafe::test::ProgramWaitMs));
    prompter.expectEmpty();
}

// Two quick buttons of one letter that neither the window nor the bar takes: the first presses at the first key, the
// second shows no underlined letter.
TEST_F(KeyboardWindowTest, OfTwoQuickButtonsOfOneLetterTheFirstHasTheKey)
{
    QMap<QString, int> clicks;
    for (const char* name : {"cmdManageUser", "cmdNewUser"}) {
        auto* b = counter->window().findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        b->disconnect(); // their own work is not what is looked at here
        QObject::connect(b, &QPushButton::clicked, [&clicks, b] { ++clicks[b->objectName()]; });
    }
    QMdiSubWindow* sub = showList(&modGeneral::showAllUsers, "frmUsers");
    ASSERT_NE(sub, nullptr);
    sub->widget()->findChild<QTableView*>()->setFocus();
    test::settle();
    QTest::keyClick(focused(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(cafe::test::waitFor([&clicks] { return clicks.value(QStringLiteral("cmdManageUser")) == 1; },
        cafe::test::ProgramWaitMs));
    test::settle();
    EXPECT_EQ(clicks.value(QStringLiteral("cmdNewUser")), 0);
    EXPECT_EQ(counter->window().findChild<QPushButton*>(QStringLiteral("cmdNewUser"))->text().toStdString(),
        "Neuer User");
    prompter.expectEmpty();
}

// Every access key of the active window wins over the main window's menu titles and quick buttons; where the
// window has no such key the menu title's works, before a quick button of the same letter; all at the first press.
TEST_F(KeyboardWindowTest, TheActiveWindowsAccessKeysWinOverTheMenuBarWhoseTitlesWinOverTheQuickButtons)
{
    const struct {
        const char* form; // none: no window in the work area
        void (modGeneral::*show)();
        Qt::Key key;
        const char* button; // of the window, pressed by the key
        const char* menu; // opened by the key
    } cases[] = {
        {"frmComputers", &modGeneral::showAllComputers, Qt::Key_S, "cmdClose", nullptr},
        {"frmComputers", &modGeneral::showAllComputers, Qt::Key_D, "CmdDelete", nullptr},
        {"frmStockItems", &modGeneral::showStockItems, Qt::Key_S, "cmdClose", nullptr},
        {"frmOrders", &modGeneral::showNotPayedOrders, Qt::Key_S, "cmdClose", nullptr},
        {"frmComputers", &modGeneral::showAllComputers, Qt::Key_G, nullptr, "mnuReports"},
        {"frmPaymentForms", &modGeneral::showPaymentForms, Qt::Key_U, nullptr, "mnuUsers"},
        {nullptr, nullptr, Qt::Key_S, nullptr, "mnuSearch"},
        {nullptr, nullptr, Qt::Key_G, nullptr, "mnuReports"},
        {nullptr, nullptr, Qt::Key_U, nullptr, "mnuUsers"},
    };
    // The buttons' own work is not what is looked at here: each only counts its clicks.
    QMap<QString, int> clicks;
    const auto count = [&clicks](QWidget& window) {
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            b->disconnect();
            QObject::connect(b, &QPushButton::clicked, [&clicks, b] { ++clicks[b->objectName()]; });
        }
    };
    count(counter->window()); // the quick buttons
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form ? c.form : "no window") + " Alt+" + QKeySequence(c.key).toString().toStdString());
        clicks.clear();
        QWidget* target = &counter->window();
        if (c.show) {
            QMdiSubWindow* sub = showList(c.show, c.form);
            ASSERT_NE(sub, nullptr);
            count(*sub);
            sub->widget()->findChild<QTableView*>()->setFocus();
            target = focused();
        } else {
            activateMain();
        }
        EXPECT_EQ(popupAfter(target, c.key, Qt::AltModifier).toStdString(), c.menu ? c.menu : "");
        QMap<QString, int> pressed;
        if (c.button) {
            pressed.insert(QString::fromLatin1(c.button), 1);
            // A key shows its button pressed, then clicks it.
            auto* button = area()->activeSubWindow()->findChild<QPushButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            cafe::test::waitFor([&] { return clicks == pressed || !button->isDown(); }, cafe::test::ProgramWaitMs);
        }
        test::settle();
        EXPECT_EQ(clicks, pressed);
        if (c.form)
            counter->windows().unload(QString::fromLatin1(c.form));
        test::settle();
    }
    // Without the window the title has its key again, shown as designed.
    EXPECT_EQ(counter->window().findChild<QMenu*>(QStringLiteral("mnuSearch"))->title(), QStringLiteral("&Suchen"));
    prompter.expectEmpty();
}

// On the tester's screen the main window stands whole, and its work area holds the search whole: Tab reaches no
// hidden control.
TEST_F(KeyboardWindowTest, TheMainWindowFitsTheScreenAndItsWorkAreaHoldsTheSearchWhole)
{
    ASSERT_TRUE(testersScreen);
    const QRect screen = counter->window().screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1280, 1024));
    EXPECT_TRUE(screen.contains(counter->window().frameGeometry())) << counter->window().frameGeometry().height();
    EXPECT_GT(counter->window().height(), 900) << "the screen's height, not a fixed one";
    showSearch();
    activateMain();
    test::settle();
    QMdiSubWindow* search = area()->activeSubWindow();
    ASSERT_NE(search, nullptr);
    const QRect shown = area()->viewport()->rect();
    EXPECT_TRUE(shown.contains(search->geometry())) << search->geometry().bottom() << " below " << shown.bottom();
    auto* close = search->findChild<QWidget*>(QStringLiteral("cmdClose"));
    EXPECT_TRUE(shown.contains(QRect(close->mapTo(area()->viewport(), QPoint(0, 0)), close->size())));
}

// Enter in a field presses the dialog's OK or save button; Enter on another button presses that one.
TEST_F(KeyboardWindowTest, EnterInAFieldPressesTheDialogsOkOrSaveButton)
{
    const struct {
        const char* menu;
        const char* form;
        const char* field;
        const char* button;
    } cases[] = {
        {"mnuNewUser", "frmNewUser", "txtFirstName", "cmdOK"},
        {"mnuNewAccount", "frmNewAccount", "txtUserName", "CmdSave"},
        {"mnuAddNewPaymentForm", "frmNewPaymentForm", "txtPaymentForm", "cmdOK"},
        {"mnuSetRate", "frmSetRate", "txtMaxRate", "cmdOK"},
        {"mnuSetRate", "frmSetRate", "cmdProgressiveRate", "cmdProgressiveRate"},
        {"mnuSpecialOffers", "frmSpecialOffer", "cboEveryDayStartTime", "CmdSave"},
        {"mnuSpecialOffers", "frmSpecialOffer", "cmdCancel", "cmdCancel"},
    };
    // The buttons' own work is not what is looked at here: each only counts its clicks.
    const auto pressEnter = [](QDialog& d, const QString& field) {
        test::settle(); // the opening's own focus first
        QMap<QString, int> clicks;
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            b->disconnect(&d);
            QObject::connect(b, &QPushButton::clicked, [&clicks, b] { ++clicks[b->objectName()]; });
        }
        d.findChild<QWidget*>(field)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return clicks;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.field);
        QMap<QString, int> clicks;
        EXPECT_TRUE(whileOpen(QString::fromLatin1(c.form),
            [&] { counter->window().findChild<QAction*>(QString::fromLatin1(c.menu))->trigger(); },
            [&](QDialog& d) { clicks = pressEnter(d, QString::fromLatin1(c.field)); }));
        EXPECT_EQ(clicks, (QMap<QString, int>{{QString::fromLatin1(c.button), 1}}));
        test::settle();
    }
    PaymentMode payment({prompter, counter->presenter(), &operations->dialogs()}, counter->presenter().dataAccess(), {});
    payment.setAction(QStringLiteral("PayAccount"));
    frmPaymentMode dialog(payment);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(pressEnter(dialog, QStringLiteral("txtAmount")), (QMap<QString, int>{{QStringLiteral("cmdOK"), 1}}));
    dialog.hide();
}

// A quick button's command, its message answered, leaves the keys in the window of the work area they came from:
// Ctrl+F4 and the window's own keys go on working there.
TEST_F(KeyboardWindowTest, AQuickButtonsMessageLeavesTheKeysInTheSearch)
{
    auto* online = counter->window().findChild<QPushButton*>(QStringLiteral("cmdLoggedInUsers"));
    ASSERT_NE(online, nullptr);
    showSearch();
    activateMain();
    QPointer<QMdiSubWindow> search = area()->activeSubWindow();
    ASSERT_NE(search, nullptr);
    QWidget* grid = search->findChild<QTableView*>(QStringLiteral("Grid"));
    grid->setFocus();
    ModGlobal::setLoggedInSecurityLevel(9); // the list is refused with a message
    prompter.answer(Answer::Ok);
    online->setFocus(Qt::TabFocusReason); // the staff tabbed onto it
    QTest::keyClick(online, Qt::Key_Space);
    ASSERT_TRUE(cafe::test::waitFor([this] { return prompter.questions().size() == 1; }, cafe::test::ProgramWaitMs));
    test::settle();
    EXPECT_EQ(focused(), grid);
    QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
    test::settle();
    EXPECT_TRUE(!search || !search->isVisible());
    prompter.expectEmpty();
}

TEST_F(KeyboardWindowTest, EscClosesEveryList)
{
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.form);
        QMdiSubWindow* sub = showList(c.show, c.form);
        ASSERT_NE(sub, nullptr);
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_FALSE(counter->windows().isLoaded(QString::fromLatin1(c.form)));
        test::settle();
    }
    prompter.expectEmpty();
}

// Shift+F10 opens a list's pop-up menu as the Menu key does; the orders' commands, only in that menu, have keys.
TEST_F(KeyboardWindowTest, ShiftF10OpensAListsPopupMenuAndTheOrdersCommandsHaveKeys)
{
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.form);
        (counter->general().*c.show)();
        activateMain();
        QWidget* grid = focused();
        ASSERT_NE(qobject_cast<QTableView*>(grid), nullptr);
        QStringList items;
        QTimer::singleShot(0, [&items] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                for (QAction* a : popup->actions())
                    items << a->text();
                popup->close();
            }
        });
        QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_FALSE(items.isEmpty());
        activateMain(); // the offscreen platform gives nothing the focus back after a pop-up
        grid->setFocus();
        if (QLatin1String(c.form) == QLatin1String("frmOrders")) {
            EXPECT_TRUE(items.contains(QStringLiteral("Zahlung einleiten"))) << items.join(QLatin1Char(' ')).toStdString();
            QWidget* orders = area()->activeSubWindow()->widget();
            for (const auto& [command, key] : {std::pair{"cmdEdit", Qt::Key_E}, std::pair{"cmdProcessPayment", Qt::Key_B},
                     std::pair{"cmdPrintInvoice", Qt::Key_I}, std::pair{"CmdDelete", Qt::Key_D}}) {
                auto* action = orders->findChild<QAction*>(QString::fromLatin1(command));
                ASSERT_NE(action, nullptr) << command;
                action->disconnect(orders); // whatever the command does, the key reached it
                int triggered = 0;
                QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
                QTest::keyClick(grid, key, Qt::ControlModifier);
                EXPECT_EQ(triggered, 1) << command;
            }
        }
        QTest::keyClick(grid, Qt::Key_F4, Qt::ControlModifier);
        test::settle();
    }
    prompter.expectEmpty();
}

// The payment form is one of the list's entries: the dialog shows the stored "Account" as the entry "ACCOUNT", a
// typed letter picks an entry and never stands as text of its own, and Tab out of the box keeps the entry.
TEST_F(KeyboardWindowTest, ThePaymentFormIsAnEntryOfItsListWhateverIsTyped)
{
    ModGlobal::setCurrentUserID(7); // a customer's order, which his account may pay
    PaymentMode payment({prompter, counter->presenter(), &operations->dialogs()}, counter->presenter().dataAccess(), {});
    payment.setAction(QStringLiteral("PayOrder"));
    frmPaymentMode dialog(payment);
    payment.addListItems(QStringLiteral("txtPaymentMode"), {QStringLiteral("ACCOUNT"), QStringLiteral("Bar")});
    payment.Form_Activate();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* form = dialog.findChild<QComboBox*>(QStringLiteral("txtPaymentMode"));
    EXPECT_FALSE(form->isEditable());
    EXPECT_EQ(form->currentText().toStdString(), "ACCOUNT");
    form->setFocus();
    QTest::keyClicks(form, QStringLiteral("b"));
    QTest::keyClick(form, Qt::Key_Tab);
    EXPECT_EQ(form->currentText().toStdString(), "Bar");
    EXPECT_EQ(payment.field(QStringLiteral("txtPaymentMode")).toString().toStdString(), "Bar");
    dialog.hide();
}

// Whichever statement of a list's refresh (F5 shows the list again) fails, the list stays open with its rows, and
// the message shows no SQL and does not call the cafe empty.
TEST_F(KeyboardWindowTest, AFailedRefreshKeepsTheListAndShowsNoStatement)
{
    for (const ListCase& c : {ListCase{"frmAccounts", &modGeneral::showAllAccounts},
             ListCase{"frmUsers", &modGeneral::showAllUsers}, ListCase{"frmEmployees", &modGeneral::showAllEmployees}}) {
        SCOPED_TRACE(c.form);
        QMdiSubWindow* sub = showList(c.show, c.form);
        ASSERT_NE(sub, nullptr);
        auto* grid = sub->widget()->findChild<QTableView*>();
        const int rows = grid->model()->rowCount();
        ASSERT_GT(rows, 0);
        StatementFault::count(path);
        (counter->general().*c.show)();
        const int statements = StatementFault::counted();
        StatementFault::disarm();
        ASSERT_GT(statements, 0);
        for (int k = 1; k <= statements; ++k) {
            SCOPED_TRACE(k);
            const qsizetype told = prompter.questions().size();
            prompter.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
            {
                StatementFaultScope fault(path, k);
                (counter->general().*c.show)();
            }
            test::settle();
            while (prompter.pending() > 0) // the messages' answers left over
                prompter.ask(Question{Icon::None, QString(), QStringLiteral("-"), Buttons::Ok, 0});
            ASSERT_TRUE(counter->windows().isLoaded(QString::fromLatin1(c.form)));
            sub = area()->activeSubWindow();
            ASSERT_NE(sub, nullptr);
            EXPECT_TRUE(sub->isVisible());
            EXPECT_EQ(sub->widget()->findChild<QTableView*>()->model()->rowCount(), rows);
            for (qsizetype i = told; i < prompter.questions().size(); ++i) {
                const QString text = prompter.questions().at(i).text;
                EXPECT_FALSE(text.contains(QLatin1String("statement")) || text.contains(QLatin1String("SELECT")))
                    << text.toStdString();
                EXPECT_FALSE(text.startsWith(QLatin1String("Keine"))) << text.toStdString();
            }
        }
        QTest::keyClick(focused(), Qt::Key_Escape);
        test::settle();
    }
}

// A box refused on a page not shown comes forward with its page, the keys in it and its text selected.
TEST_F(KeyboardWindowTest, ARefusedBoxOnAnotherPageComesForwardWithItsTextSelected)
{
    // Every dialog with pages whose save can refuse a box: the box, what it holds, the page saved from, the save
    // button with its key, and what else the dialog needs typed first.
    const struct {
        const char* menu;
        const char* form;
        const char* box;
        const char* typed;
        int otherPage;
        Qt::Key saveKey;
        const char* save;
        QList<std::pair<const char*, const char*>> before;
    } cases[] = {
        {"mnuClientConfig", "frmClientConfig", "txtColorPagePrice", "0.15", 0, Qt::Key_S, "CmdSave", {}},
        {"mnuNewAccount", "frmNewAccount", "txtAddAmount", "4.5", 0, Qt::Key_S, "CmdSave", {{"txtUserName", "neu"}}},
        {"mnuNewEmployee", "frmNewEmployee", "txtPassword", "", 0, Qt::Key_S, "CmdSave",
            {{"txtFirstName", "Lena"}, {"txtSecurityLevel", "4"}}},
        {"mnuNewEmployee", "frmNewEmployee", "txtSecurityLevel", "", 0, Qt::Key_S, "CmdSave",
            {{"txtFirstName", "Lena"}, {"txtPassword", "geheim"}}},
        {"mnuApplication", "frmAppConfig", "txtLastPaymentsCount", "abc", 2, Qt::Key_O, "cmdOK", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.box);
        QString focus;
        QString selected;
        bool pageShown = false;
        const auto open = [&] { counter->window().findChild<QAction*>(QString::fromLatin1(c.menu))->trigger(); };
        const bool opened = whileOpen(QString::fromLatin1(c.form), open, [&](QDialog& d) {
            for (const auto& [control, text] : c.before) {
                QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(control));
                ASSERT_TRUE(w) << control;
                if (auto* combo = qobject_cast<QComboBox*>(w))
                    w = combo->lineEdit();
                QTest::keyClicks(w, QString::fromLatin1(text));
            }
            QWidget* box = d.findChild<QWidget*>(QString::fromLatin1(c.box));
            auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("TabStrip"));
            ASSERT_TRUE(box && tabs);
            auto* edit = qobject_cast<QLineEdit*>(box);
            if (auto* combo = qobject_cast<QComboBox*>(box))
                edit = combo->lineEdit();
            ASSERT_TRUE(edit);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(box))
                    tabs->setCurrentIndex(i);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            tabs->setCurrentIndex(c.otherPage);
            ASSERT_FALSE(box->isVisible());
            prompter.answer(Answer::Ok);
            QTest::keyClick(focused() ? focused() : &d, c.saveKey, Qt::AltModifier);
            // Alt+letter clicks the button once its pressed look has shown.
            auto* save = d.findChild<QPushButton*>(QString::fromLatin1(c.save));
            ASSERT_TRUE(save);
            cafe::test::waitFor([save] { return !save->isDown(); }, cafe::test::ProgramWaitMs);
            QApplication::setActiveWindow(&d);
            QCoreApplication::processEvents();
            // A combo's box has the focus in its edit.
            QWidget* f = focused();
            if (f && qobject_cast<QComboBox*>(f->parentWidget()))
                f = f->parentWidget();
            focus = f ? f->objectName() : QString();
            selected = edit->selectedText();
            pageShown = box->isVisible();
        });
        EXPECT_TRUE(opened);
        EXPECT_TRUE(pageShown);
        EXPECT_EQ(focus.toStdString(), c.box);
        EXPECT_EQ(selected.toStdString(), c.typed);
        test::settle();
    }
}

} // namespace
} // namespace cafe::admin


namespace cafe::admin {
namespace {

// English words a German counter could show. Words the counter uses as German (Account, User, Computer, Login,
// Report, Rate, Status, Name, Log, Cafe, Online, Client, Information) are not among them.
const QSet<QString> englishWords{QStringLiteral("edit"), QStringLiteral("delete"), QStringLiteral("refresh"),
    QStringLiteral("close"), QStringLiteral("cancel"), QStringLiteral("open"), QStringLiteral("done"),
    QStringLiteral("add"), QStringLiteral("run"), QStringLiteral("save"), QStringLiteral("new"),
    QStringLiteral("tourist"), QStringLiteral("flat"), QStringLiteral("dynamic"),
    QStringLiteral("packages"), QStringLiteral("password"), QStringLiteral("amount"),
    QStringLiteral("expiration"), QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("price"),
    QStringLiteral("quantity"), QStringLiteral("search"), QStringLiteral("settings"), QStringLiteral("payment"),
    QStringLiteral("order"), QStringLiteral("orders"), QStringLiteral("stock"), QStringLiteral("yes"),
    QStringLiteral("print"), QStringLiteral("preview"), QStringLiteral("select"), QStringLiteral("all"),
    QStringLiteral("remove"), QStringLiteral("apply"), QStringLiteral("help"), QStringLiteral("exit"),
    QStringLiteral("file"), QStringLiteral("view"), QStringLiteral("options"), QStringLiteral("connection"),
    QStringLiteral("database"), QStringLiteral("logout"), QStringLiteral("terminate"),
    QStringLiteral("description"), QStringLiteral("type"), QStringLiteral("total"), QStringLiteral("enabled"),
    QStringLiteral("disabled"), QStringLiteral("free"), QStringLiteral("message"), QStringLiteral("error"),
    QStringLiteral("warning"), QStringLiteral("unknown"), QStringLiteral("the"), QStringLiteral("and"),
    QStringLiteral("of"), QStringLiteral("to"), QStringLiteral("not"), QStringLiteral("found"), QStringLiteral("create"), QStringLiteral("random"),
    QStringLiteral("network"),
    QStringLiteral("computername"), QStringLiteral("lastname"), QStringLiteral("firstname"),
    QStringLiteral("dateloggedin"), QStringLiteral("dateloggedout")};

// English texts the windows' design fixes as they stand, by window.
QSet<QString> fixedInEnglish()
{
    QSet<QString> fixed;
    for (const char* form : {"frmEmployees", "frmComputers", "frmPhoneNumbers", "frmScreenSaver"})
        for (const char* text : {"&Edit", "&Delete", "&Refresh"})
            fixed << QLatin1String(form) + QStringLiteral(": ") + QLatin1String(text);
    for (const char* text : {"ComputerName", "LastName", "FirstName", "DateLoggedIn", "DateLoggedOut"})
        fixed << QStringLiteral("frmGeneralLog: ") + QLatin1String(text); // the log's field names
    fixed << QStringLiteral("frmApplications: &Edit") << QStringLiteral("frmApplications: &Refresh")
          << QStringLiteral("frmComputers: Computername") << QStringLiteral("frmOrders: Computername")
          << QStringLiteral("frmMain: Create Random Accounts") << QStringLiteral("frmTouristAccount: Tourist Account")
          << QStringLiteral("frmSetRate: Minimum für Tourist Accounts")
          << QStringLiteral("frmNewComputer: Computername (Network ID)") << QStringLiteral("frmNewAccount: Flat")
          << QStringLiteral("frmNewAccount: Dynamic")
          << QStringLiteral("frmProgressiveRate: Progressiver Stundensatz (Flat Accounts)");
    return fixed;
}

// The texts a window shows of its own: captions, labels, buttons, tabs, group titles, menu entries and the
// headers of its lists, each with the control that shows it.
QList<QPair<QString, QString>> ownTexts(QWidget* window)
{
    QList<QPair<QString, QString>> texts{{QStringLiteral("(caption)"), window->windowTitle()}};
    const auto shown = [window](const QWidget* w) { return w->isVisibleTo(window); };
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (shown(b))
            texts.append({b->objectName(), b->text()});
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (shown(l) && l->objectName() != QLatin1String("lblMessage"))
            texts.append({l->objectName(), l->text()});
    for (const QGroupBox* g : window->findChildren<QGroupBox*>())
        if (shown(g))
            texts.append({g->objectName(), g->title()});
    for (const QTabBar* bar : window->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            texts.append({bar->objectName(), bar->tabText(i)});
    for (const QAction* a : window->findChildren<QAction*>())
        texts.append({a->objectName(), a->text()});
    for (const QComboBox* box : window->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i)
            texts.append({box->objectName(), box->itemText(i)});
    for (const QTableView* grid : window->findChildren<QTableView*>())
        if (const QAbstractItemModel* model = grid->model())
            for (int c = 0; c < model->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    texts.append({grid->objectName(), model->headerData(c, Qt::Horizontal).toString()});
    return texts;
}

// "form control: text" for each text with an English word.
QStringList englishIn(QWidget* window, const QString& formName)
{
    QStringList found;
    if (!window)
        return found;
    static const QRegularExpression notALetter(QStringLiteral("[^\\p{L}]+"));
    static const QSet<QString> fixed = fixedInEnglish();
    for (const auto& [control, text] : ownTexts(window)) {
        if (fixed.contains(formName + QStringLiteral(": ") + text))
            continue;
        QString plain = text;
        plain.remove(QLatin1Char('&'));
        for (const QString& word : plain.split(notALetter, Qt::SkipEmptyParts))
            if (englishWords.contains(word.toLower())) {
                found << formName + QLatin1Char(' ') + control + QStringLiteral(": ") + text;
                break;
            }
    }
    return found;
}

// Every list, the main window and every dialog: no English word where the counter's text is its own German.
TEST_F(KeyboardWindowTest, NoEnglishWordStandsWhereTheTextIsOurs)
{
    QStringList found;
    for (const ListCase& c : listCases) {
        QMdiSubWindow* sub = showList(c.show, c.form);
        ASSERT_NE(sub, nullptr);
        found += englishIn(sub->widget(), QString::fromLatin1(c.form));
        counter->windows().unload(QString::fromLatin1(c.form));
        test::settle();
    }
    {
        Database db = Database::open(path);
        db.exec(QStringLiteral("INSERT INTO Tbl_Application (ComputerID, AppName, AppExeName) VALUES (1, 'Editor', "
                               "'editor')"));
    }
    ModGlobal::setCurrentComputerID(1);
    QMdiSubWindow* applications = showList(&modGeneral::showApplications, "frmApplications");
    ASSERT_NE(applications, nullptr);
    found += englishIn(applications->widget(), QStringLiteral("frmApplications"));
    counter->windows().unload(QStringLiteral("frmApplications"));
    test::settle();
    found += englishIn(&counter->window(), QStringLiteral("frmMain"));
    test::forEveryRegisteredDialog(*counter, *operations,
        [&](QWidget* w, const QString& formName) { found += englishIn(w, formName); });
    test::forEveryListDialog(*counter, [&](QWidget* w, const QString& formName) { found += englishIn(w, formName); });
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace cafe::admin
