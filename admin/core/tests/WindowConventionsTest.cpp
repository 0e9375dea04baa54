/*
 * Tests the selection rules of ListModel, the guard for actions on one row, and how
 * DialogPresenter handles changes, Esc, modal showing and hints. The grid tests set a selection
 * and read back the current row, the end row and the selected rows. The dialog tests drive a
 * ChainDialog whose prompter, panels and dialogs are test doubles, so no real window or database
 * is needed. An answer has to be scripted before the step that shows a message. The moc include at
 * the end is needed because ChainDialog declares Q_OBJECT in a source file.
 */
#include "OperationsSupport.h"

#include "admin/core/DialogPresenter.h"
#include "admin/core/GridSelection.h"
#include "admin/core/ListModel.h"
#include "platform/Database.h"
#include "testsupport/ScriptedPrompter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Each cell's text is its own position: row 2, column 1 reads "2/1". Rows count from 0 to rows -
// 1.
void fill(ListModel& grid, int rows)
{
    grid.setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 1000}});
    grid.setSource([](int row, int column) { return Cell{QStringLiteral("%1/%2").arg(row).arg(column)}; });
    grid.setWrittenRows(rows);
}

TEST(GridSelectionTest, MakingARowCurrentEndsTheSelectionThereAndAClearEndsIt)
{
    ListModel grid;
    // The tester follows the model's signals, so it is attached before the first columns and rows
    // are set.
    QAbstractItemModelTester tester(&grid);
    grid.setColumns({{QStringLiteral("ID"), 0}});
    grid.setSource([](int, int) { return Cell{}; });
    grid.setWrittenRows(5);
    // Attached after the rows are written, so the count of 3 comes from the two setSelection calls
    // and setCurrentRow alone.
    QSignalSpy changed(&grid, &ListModel::selectionChanged);

    grid.setSelection(1, 3);
    grid.setCurrentRow(4);
    EXPECT_EQ(grid.selectionEndRow(), 4);
    // Leaves current row 2 and end row 0, so that the clear has both values to reset to -1.
    grid.setSelection(2, 0);
    grid.clear();
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_EQ(grid.selectionEndRow(), -1);
    EXPECT_EQ(changed.count(), 3) << "the clear resets quietly with the model";
}

TEST(GridSelectionTest, SelectedRowsRunFromLowerToHigherInEitherDirection)
{
    ListModel grid;
    fill(grid, 6);
    grid.setSelection(1, 4);
    const QList<int> downward = grid.selectedRows();
    grid.setSelection(4, 1);
    EXPECT_EQ(grid.selectedRows(), downward);
    EXPECT_EQ(downward, QList<int>({1, 2, 3, 4}));
    // The end asked for is 3, but with -1 as current row the selection is empty and its end falls
    // back to -1.
    grid.setSelection(-1, 3);
    EXPECT_TRUE(grid.selectedRows().isEmpty()) << "the header row is current";
    EXPECT_EQ(grid.selectionEndRow(), -1);
}

TEST(GridSelectionTest, OneRowActionsTakeOnlyASingleDataRow)
{
    // current and end go to setSelection; row and text are what singleSelectedRow should return
    // and tell. An empty text marks a case without a message.
    struct Case {
        int current;
        int end;
        std::optional<int> row;
        QString text;
    };
    const QString none = noEntrySelectedText();
    const QString several = severalEntriesSelectedText();
    EXPECT_EQ(none, QStringLiteral("Bitte wählen Sie einen Eintrag aus der Liste."));
    EXPECT_EQ(several, QStringLiteral("Die Aktion kann nicht an mehreren Objekten gleichzeitig ausgeführt werden."));
    // The grid has rows 0 to 3, so row 7 counts as no entry. 3 to 0 spans several rows although it
    // runs upward, and only 2 to 2 yields a row.
    for (const Case& c : {Case{2, 2, 2, {}}, Case{-1, -1, std::nullopt, none}, Case{1, 3, std::nullopt, several},
             Case{3, 0, std::nullopt, several}, Case{7, 7, std::nullopt, none}}) {
        ListModel grid;
        fill(grid, 4);
        grid.setSelection(c.current, c.end);
        cafe::test::ScriptedPrompter prompter;
        if (!c.text.isEmpty())
            prompter.answer(Answer::Ok);
        EXPECT_EQ(singleSelectedRow(grid, prompter), c.row) << c.current << "-" << c.end;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(prompter.lastQuestion().text, c.text);
            EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
        }
    }
}

// A dialog whose change handler of one box writes another box.
class ChainDialog final : public DialogPresenter {
    Q_OBJECT
public:
    using DialogPresenter::DialogPresenter;
    // One entry for each onChange call, in order; unloads likewise gets one for each Form_Unload.
    QStringList handled;
    QStringList unloads;
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    // The argument true is what makes completed() report true later; the plain unload() of
    // cmdCancel_Click leaves it false.
    Q_INVOKABLE void cmdOK_Click() { unload(true); }
    void hint(const QString& text) { showHint(text); }
    using DialogPresenter::attempt;

protected:
    void onChange(const QString& control) override
    {
        // Recorded before the nested setField, which enters onChange again for txtB. The outer
        // control therefore comes first, and the chain ends there because txtB writes nothing
        // further.
        handled << control;
        if (control == QLatin1String("txtA"))
            setField(QStringLiteral("txtB"), text(control) + QStringLiteral("!"));
    }
    void Form_Unload() override { unloads << formName(); }
};

class DialogPresenterTest : public ::testing::Test {
protected:
    cafe::test::ScriptedPrompter prompter;
    test::RecordingPanels panels;
    test::RecordingDialogs dialogs;
    // Declared last because it is built from the three members above, and members are initialised
    // in order of declaration.
    ChainDialog dialog{QStringLiteral("frmChain"), QStringLiteral("Kette"), {prompter, panels, &dialogs}};
};

// A failure of the database that reaches a dialog's step shows without the statement it ran.
TEST_F(DialogPresenterTest, AFailedStepShowsNoStatement)
{
    // attempt catches the exception, shows it through the prompter and returns false, so one
    // answer is needed.
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(dialog.attempt(Icon::Critical, [] {
        throw DbError(DbError::StatementFailed,
            QStringLiteral("refused by the server (statement: DELETE FROM Tbl_ComputerLog)"));
    }));
    EXPECT_FALSE(prompter.lastQuestion().text.contains(QLatin1String("DELETE"))) << prompter.lastQuestion().text.toStdString();
}

TEST_F(DialogPresenterTest, AChangeByCodeRunsTheChangeHandlersOfTheChainOnlyOnARealChange)
{
    dialog.setField(QStringLiteral("txtA"), QStringLiteral("x"));
    // The same value again is no change: handled must still hold one txtA and one txtB.
    dialog.setField(QStringLiteral("txtA"), QStringLiteral("x"));
    EXPECT_EQ(dialog.handled, QStringList({"txtA", "txtB"}));
    EXPECT_EQ(dialog.text(QStringLiteral("txtB")), "x!");
}

TEST_F(DialogPresenterTest, EscapeCancelsOnlyWhileTheCancelButtonIsShownAndEnabled)
{
    // Either condition alone must block Esc: first hidden but enabled, then shown but disabled.
    // The loop ends with the button visible, so enabling it is enough afterwards.
    for (const auto& [visible, enabled] : {std::pair{false, true}, std::pair{true, false}}) {
        dialog.setControlVisible(QStringLiteral("cmdCancel"), visible);
        dialog.setControlEnabled(QStringLiteral("cmdCancel"), enabled);
        dialog.escape();
        EXPECT_TRUE(dialog.unloads.isEmpty());
    }
    dialog.setControlEnabled(QStringLiteral("cmdCancel"), true);
    dialog.escape();
    EXPECT_EQ(dialog.unloads, QStringList({"frmChain"}));
    EXPECT_FALSE(dialog.completed());
}

TEST_F(DialogPresenterTest, AModalShowReturnsCompletedOnlyAfterTheDialogsOwnWork)
{
    // Plays the user's part while show(true) is running: the handler is called by name, which
    // works because it is Q_INVOKABLE.
    dialog.whileModal = [](DialogPresenter& d) { QMetaObject::invokeMethod(&d, "cmdOK_Click"); };
    dialog.show(true);
    EXPECT_TRUE(dialog.completed());
    EXPECT_FALSE(dialog.isShown());
    EXPECT_EQ(dialog.unloads.size(), 1) << "unloaded once";

    // Nothing presses OK here, so unload(true) is never reached, yet Form_Unload must still run
    // once.
    ChainDialog closed{QStringLiteral("frmChain"), {}, {prompter, panels, nullptr}};
    closed.show(true);
    EXPECT_FALSE(closed.completed()) << "closed without its own work";
    EXPECT_EQ(closed.unloads.size(), 1);
}

TEST_F(DialogPresenterTest, TheHintGoesToStatusPanelThreeAndTheHeaderLabel)
{
    dialog.hint(QStringLiteral("Hier arbeiten Sie."));
    // Panels are numbered from 1 but stored from 0, so index 2 is panel three.
    EXPECT_EQ(panels.panels[2], "Hier arbeiten Sie.");
    EXPECT_EQ(dialog.text(QStringLiteral("lblMessage")), "Hier arbeiten Sie.");
}

} // namespace
} // namespace cafe::admin

#include "WindowConventionsTest.moc"
