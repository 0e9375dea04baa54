/*
 * Runs the search window against a real database, from a typed field or a menu click down to the
 * deleted row. open() builds a window on one tab, the search calls a renderer, and the renderer
 * fills the grid named frmSearch, which the tests and the window's actions both use. Prompt
 * answers are queued before the action that asks for them, and expectEmpty() at the end shows that
 * none is left over. The counter "searches" rises once for each rendered result, so it tells
 * whether a search really took place.
 */
#include "OperationsSupport.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/SearchWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "common/RecordString.h"
#include "engine/Registration.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The search on a real cafe database (both backends) with two customers (one with an account), two employees,
// two computers and two prefixes; the renderers write each record's first field (the ID) and its second into
// the grid. Logged in as the administrator; the editors record.
class SearchWindowTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setLoggedInSecurityLevel(0);
        // The new row's ID is kept because the account below has to point to this customer. The
        // second customer gets no account, which the upgrade test relies on.
        const qint64 muster = insertRow(QStringLiteral("Tbl_Users"),
            {{QStringLiteral("FirstName"), QStringLiteral("Max")}, {QStringLiteral("LastName"), QStringLiteral("Muster")}});
        insertRow(QStringLiteral("Tbl_Users"),
            {{QStringLiteral("FirstName"), QStringLiteral("Ida")}, {QStringLiteral("LastName"), QStringLiteral("O'Brien")}});
        insertRow(QStringLiteral("Tbl_Accounts"),
            {{QStringLiteral("UserName"), QStringLiteral("max")}, {QStringLiteral("UserID"), muster}});
        for (const char* name : {"Anna", "Bert"})
            engine().createEmployeeAs(0, locator(), QString::fromLatin1(name), QStringLiteral("Staff"),
                QStringLiteral("pw"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0);
        // Anna becomes the logged-in employee, so one of the two employee rows is the user's own
        // and cannot be deleted.
        ModGlobal::setLoggedInEmployeeID(
            db().scalar(QStringLiteral("SELECT ID FROM Tbl_Employees WHERE FirstName = 'Anna'")).toInt());
        for (const char* name : {"PC01", "PC02"})
            insertRow(QStringLiteral("Tbl_Computer"), {{QStringLiteral("ComputerName"), QString::fromLatin1(name)}});
        for (const char* prefix : {"0049", "0043"})
            insertRow(QStringLiteral("Tbl_IPPhone"), {{QStringLiteral("Prefix"), QString::fromLatin1(prefix)},
                                                            {QStringLiteral("Description"), QStringLiteral("Land")}});
    }
    void TearDown() override
    {
        // The window holds references to the fixture's objects and works on the database, so it
        // goes before the globals are cleared and the base class takes the database down.
        search.reset();
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    SearchWindow::Renderers renderers()
    {
        // One function serves all five kinds, as the grid only needs the split fields of each
        // record.
        auto render = [this](const QStringList& records) {
            ++searches;
            // The grid asks for its cells after this function has returned. The source therefore
            // shares ownership of the rows, and a reference to a local list would dangle.
            auto rows = std::make_shared<QList<QStringList>>();
            for (const QString& record : records)
                rows->append(RecordString::split(record));
            ListModel& grid = windows.window(QStringLiteral("frmSearch")).list();
            grid.clear();
            grid.setColumns({{QStringLiteral("ID"), 1000}, {QStringLiteral("Name"), 1000}});
            // value() gives an empty text when a record has fewer fields than the grid has
            // columns; the row index must be within the written rows.
            grid.setSource([rows](int row, int column) { return Cell{rows->at(row).value(column)}; });
            grid.setWrittenRows(int(rows->size()));
        };
        return {render, render, render, render, render};
    }
    // Replaces the previous window, so a reference from an earlier open() must not be used
    // afterwards. The grid belongs to "windows" and is the same one for each new window.
    SearchWindow& open(int tab)
    {
        search = std::make_unique<SearchWindow>(
            DialogPresenter::Services{prompter, panels, nullptr}, operations, general, data, windows, renderers());
        search->selectTab(QStringLiteral("TabStrip"), tab);
        // Set back last, so that nothing done while building the window or choosing the tab counts
        // as a search.
        searches = 0;
        return *search;
    }
    ListModel& grid() { return windows.window(QStringLiteral("frmSearch")).list(); }
    QString firstFound(int column) { return grid().cell(0, column).text; }

    // The order of these members is part of the setup: the services hold references to the objects
    // above them, and operations and general are built from the services.
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
    test::RecordingPanels panels;
    cafe::test::ManualClock clock;
    ProgressWindow progress{clock, panels};
    test::RecordingDialogs dialogs;
    test::FakeFillers fillers;
    cafe::test::RecordingTicketPrinter printer;
    OperationServices services{prompter, data, dialogs, fillers, progress, panels, printer, {}};
    modOperations operations{services};
    ListWindows windows;
    test::QuietRenderers views;
    CommandServices commands{prompter, data, views, windows, progress, {}, {}};
    modGeneral general{commands};
    std::unique_ptr<SearchWindow> search;
    int searches = 0;
};

TEST_P(SearchWindowTest, EnterSearchesOnEveryTabAndTypingOnlyWhileTheBoxIsTicked)
{
    struct Case {
        int tab;
        const char* field;
        const char* typed;
        int found;
    };
    // The texts are parts of the stored values. "Mu" finds Muster but not O'Brien, "Sta" finds
    // both employees named Staff, and "49" finds 0049 but not 0043, so a prefix is also matched in
    // its middle.
    for (const Case& c : {Case{1, "txtLastName", "Mu", 1}, Case{2, "txtuserName", "ma", 1},
             Case{3, "txtEmployeeLastName", "Sta", 2}, Case{4, "txtComputerName", "PC0", 2},
             Case{5, "txtPhonePrefix", "49", 1}}) {
        SearchWindow& s = open(c.tab);
        EXPECT_FALSE(s.isChecked(QStringLiteral("chkSearchWhileTyping")));
        s.setField(QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        EXPECT_EQ(searches, 0) << c.tab;
        // The handler is called by its name, for example txtLastName_KeyPress, with 13 for Enter.
        // If no such slot existed, the call would do nothing and the count below would stay 0.
        QMetaObject::invokeMethod(&s, (QByteArray(c.field) + "_KeyPress").constData(), Q_ARG(int, 13));
        EXPECT_EQ(searches, 1) << c.tab;
        EXPECT_EQ(grid().writtenRows(), c.found) << c.tab;
    }
    prompter.expectEmpty();
}

TEST_P(SearchWindowTest, AnEmptiedFieldSearchesNothingForCustomersAndEverythingForComputers)
{
    SearchWindow& users = open(1);
    // With the box ticked, setting a field is enough to search, without Enter.
    users.setField(QStringLiteral("chkSearchWhileTyping"), true);
    users.setField(QStringLiteral("txtLastName"), QStringLiteral("O'B"));
    EXPECT_EQ(searches, 1);
    ASSERT_EQ(grid().writtenRows(), 1) << "a quote is found as typed";
    EXPECT_EQ(firstFound(0),
        db().scalar(QStringLiteral("SELECT ID FROM Tbl_Users WHERE LastName = ?"), {QStringLiteral("O'Brien")}).toString());
    // The count stays at 1: an emptied name does not start a search over all customers.
    users.setField(QStringLiteral("txtLastName"), QString());
    EXPECT_EQ(searches, 1);

    SearchWindow& computers = open(4);
    computers.setField(QStringLiteral("chkSearchWhileTyping"), true);
    computers.setField(QStringLiteral("txtComputerName"), QStringLiteral("PC01"));
    computers.setField(QStringLiteral("txtComputerName"), QString());
    // One search for PC01 and one for the emptied field, counted from 0 since open(). The second
    // one finds both computers.
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(grid().writtenRows(), 2);
    prompter.expectEmpty();
}

TEST_P(SearchWindowTest, TheFoundRowsGoTogetherARefusalIsToldOnceAndKeepsThemAll)
{
    struct Case {
        int tab;
        const char* table;
    };
    for (const Case& c : {Case{4, "Tbl_Computer"}, Case{1, "Tbl_Users"}}) {
        SCOPED_TRACE(c.table);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(c.table));
        SearchWindow& found = open(c.tab);
        found.cmdSearch_Click();
        ASSERT_EQ(grid().writtenRows(), 2);
        // Lowered only after the search has filled the grid, so what is refused is the deletion
        // and not the search.
        ModGlobal::setLoggedInSecurityLevel(8);
        found.mnSelectAll_Click();
        // Earlier questions stay in the list, so the check compares with the number before the
        // click. Two more are expected for two selected rows: the confirmation and a single
        // refusal.
        const qsizetype asked = prompter.questions().size();
        prompter.answer(Answer::Yes).answer(Answer::Ok);
        found.mnuDeleteSelected_Click();
        EXPECT_EQ(prompter.questions().size(), asked + 2);
        EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText());
        EXPECT_EQ(db().scalar(count).toInt(), 2);

        // With the right restored, the same rows go after one confirmation, and the next case can
        // search again.
        ModGlobal::setLoggedInSecurityLevel(0);
        found.mnSelectAll_Click();
        prompter.answer(Answer::Yes);
        found.mnuDeleteSelected_Click();
        EXPECT_EQ(db().scalar(count).toInt(), 0);
        prompter.expectEmpty();
    }
}

TEST_P(SearchWindowTest, ActionsAnswerByTheTabAndTheChosenRow)
{
    SearchWindow& employees = open(3);
    employees.cmdSearch_Click();
    prompter.answer(Answer::Ok);
    employees.mnuEditSelected_Click(); // the header row is current after a search
    EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
    prompter.answer(Answer::Ok);
    employees.mnuLogoutSelected_Click();
    EXPECT_EQ(prompter.lastQuestion().text, SearchWindow::notPossibleText());
    // Both rows: the other employee goes, the own row stays with its text.
    employees.mnSelectAll_Click();
    // Yes confirms the deletion and Ok closes the box about the own row. Bert is deleted all the
    // same, so one refused row does not hold back the others.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    employees.mnuDeleteSelected_Click();
    EXPECT_EQ(prompter.lastQuestion().text, ownEmployeeRowText());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FirstName FROM Tbl_Employees")).toString(), QStringLiteral("Anna"));

    SearchWindow& prefixes = open(5);
    prefixes.cmdSearch_Click();
    prefixes.mnSelectAll_Click();
    // Three answers are needed: the confirmation and two boxes after it. The check below reads the
    // last but one question, which is the first box after the confirmation.
    prompter.answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    prefixes.mnuDeleteSelected_Click();
    EXPECT_EQ(prompter.questions().mid(prompter.questions().size() - 2).first().text, SearchWindow::notPossibleText());
    // A double click acts on the current row. Here a real row is chosen, so the message is about
    // the kind of entry and not about a missing selection.
    grid().setCurrentRow(0);
    prompter.answer(Answer::Ok);
    prefixes.Grid_DblClick();
    EXPECT_EQ(prompter.lastQuestion().text, SearchWindow::notPossibleText());

    SearchWindow& computers = open(4);
    computers.cmdSearch_Click();
    grid().setCurrentRow(1);
    computers.Grid_DblClick();
    EXPECT_TRUE(dialogs.loads.contains(QStringLiteral("frmNewComputer")));
    // The editor gets its record through this global, so it must hold the ID from the first column
    // of the chosen row.
    EXPECT_EQ(ModGlobal::getCurrentComputerID(), grid().cell(1, 0).text);

    SearchWindow& users = open(1);
    users.cmdSearch_Click();
    grid().setCurrentRow(1); // O'Brien, without an account
    prompter.answer(Answer::Ok);
    users.mnuUpgradeAccount_Click();
    EXPECT_EQ(prompter.lastQuestion().text, SearchWindow::noAccountText());
    // Muster has an account, so the double click opens the account editor, and the global holds
    // the ID of the account and not that of the customer.
    grid().setCurrentRow(0);
    users.Grid_DblClick();
    EXPECT_TRUE(dialogs.loads.contains(QStringLiteral("frmNewAccount")));
    EXPECT_EQ(ModGlobal::getCurrentAccountID(), db().scalar(QStringLiteral("SELECT ID FROM Tbl_Accounts")).toInt());
    prompter.expectEmpty();
}

// TEST_P bodies run only when the suite is instantiated. Without this line none of the tests above
// would run on either backend.
CAFE_ENGINE_TEST_SUITE(SearchWindowTest);

} // namespace
} // namespace cafe::admin
