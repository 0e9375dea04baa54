/*
 * Checks the commands of the employees list against real employee rows: deleting a selection, the
 * actions that take one employee, and what closing the list resets. The grid shows the fixture's
 * four employees by their IDs, so a selected row number is also the index into ids. Each test
 * queues its answers before it calls the command, and expectEmpty() at the end tells that they
 * were used up.
 */
#include "StaffFixture.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/staff/EmployeesWindow.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The employees list with one row per employee, the logged-in administrator's first.
class EmployeesWindowTest : public test::StaffTest {
protected:
    // The base runs first because it creates the employees and fills ids. The source reads ids at
    // the time a cell is asked for, so employees made anew later in a test show up under their new
    // IDs without another source.
    void SetUp() override
    {
        StaffTest::SetUp();
        ListModel& grid = window.list();
        grid.setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("Nachname"), 1000}});
        grid.setSource([this](int row, int column) { return Cell{column == 0 ? QString::number(ids[row]) : QString()}; });
        grid.setWrittenRows(4);
    }
    // Reads the table itself and not the grid, since the grid's rows are served from ids and would
    // not show what was deleted.
    QStringList remaining()
    {
        const ResultTable rows = db().query(QStringLiteral("SELECT FirstName FROM Tbl_Employees ORDER BY ID"));
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.value(row, 0).toString();
        return names;
    }

    ListWindows windows;
    // Taken out of windows, which therefore has to stay declared before it.
    ListWindow& window = windows.window(QStringLiteral("frmEmployees"));
};

TEST_P(EmployeesWindowTest, DeletingSparesTheOwnRowOnceWhicheverWayTheRowsWereSelected)
{
    // The rows 0 to 2 are Anna, who is logged in, Bert and Cora. A round deletes the last two, so
    // the next one needs the employees made anew before it selects the same rows from the other
    // end.
    for (const auto& [current, end] : {std::pair{0, 2}, std::pair{2, 0}}) {
        makeEmployees();
        logInAs(0);
        EmployeesWindow list(window, prompter, panels, operations, quiet.general);
        window.list().setSelection(current, end);
        // Yes confirms the delete and Ok closes the one message about the own row.
        prompter.answer(Answer::Yes).answer(Answer::Ok);
        list.CmdDelete_Click();
        EXPECT_EQ(prompter.lastQuestion().text, EmployeesWindow::ownRowText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        EXPECT_EQ(remaining(), QStringList({"Anna", "Dirk"})) << current << "-" << end;
        EXPECT_EQ(window.list().writtenRows(), 4) << "the list is not read again";
        prompter.expectEmpty();
    }
}

TEST_P(EmployeesWindowTest, ARowAboveTheWritersLevelKeepsTheRowsSelectedWithItAndIsToldOnce)
{
    // Bert with level 2 selects everybody: his own row is left out, and Anna's level 0 lies above
    // his.
    logInAs(1);
    EmployeesWindow list(window, prompter, panels, operations, quiet.general);
    window.list().setSelection(0, 3);
    prompter.answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    list.CmdDelete_Click();
    ASSERT_EQ(prompter.questions().size(), 3);
    EXPECT_EQ(prompter.questions()[1].text, EmployeesWindow::ownRowText());
    // The engine's refusal for Anna, above the writer's level.
    EXPECT_TRUE(prompter.questions()[2].text.startsWith(
        QStringLiteral("Zugriff verweigert! Sie haben nicht genügend Rechte")))
        << prompter.questions()[2].text.toStdString();
    // Cora and Dirk stay as well, although their levels 4 and 8 are below Bert's: the refusal for
    // Anna holds for the rows deleted with her.
    EXPECT_EQ(remaining(), QStringList({"Anna", "Bert", "Cora", "Dirk"}));
    prompter.expectEmpty();
}

TEST_P(EmployeesWindowTest, OneEmployeeActionsTakeOneRowAndAskTheirOwnRights)
{
    EmployeesWindow list(window, prompter, panels, operations, quiet.general);
    window.list().setSelection(1, 2);
    prompter.answer(Answer::Ok);
    list.cmdEdit_Click();
    EXPECT_EQ(prompter.lastQuestion().text, severalEntriesSelectedText());
    EXPECT_TRUE(dialogs.loads.isEmpty());

    // Now a single row is selected, so the message comes from Bert's missing right and no longer
    // from the selection.
    logInAs(1);
    window.list().setCurrentRow(2);
    prompter.answer(Answer::Ok);
    list.mnuReportTurnovers_Click();
    EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText());
    // The refusal comes after the row's employee was made the current one.
    EXPECT_EQ(ModGlobal::getCurrentEmployeeID(), ids[2]);
    prompter.expectEmpty();
}

TEST_P(EmployeesWindowTest, ClosingTheListLetsTheCurrentEmployeeGo)
{
    {
        // The inner block ends the window's life, and the checks behind it look at what its end
        // has reset: the current employee and the hint in panel 3.
        EmployeesWindow list(window, prompter, panels, operations, quiet.general);
        list.Form_Activate();
        EXPECT_EQ(panels.panelText(3), EmployeesWindow::hintText());
        ModGlobal::setCurrentEmployeeID(ids[2]);
    }
    EXPECT_EQ(ModGlobal::getCurrentEmployeeID(), 0);
    EXPECT_EQ(panels.panelText(3), QString());
}

CAFE_ENGINE_TEST_SUITE(EmployeesWindowTest);

} // namespace
} // namespace cafe::admin
