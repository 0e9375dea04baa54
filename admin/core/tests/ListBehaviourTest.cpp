/*
 * Checks the commands of a list window (delete, edit, add, select all, activation) and the row
 * model behind it, with scripted answers in place of dialogs. The fixture fills the window's list
 * and hands ListBehaviour a set of commands that write to a shared log; the tests compare that log
 * and the last question with what they expect. Answers have to be queued before the click that
 * asks for them, and expectEmpty then shows that none was left over. The model tests work on a
 * ListModel of their own, and the batch tests drive the selection walk on a counted clock, so that
 * its refreshes do not depend on real time.
 */
#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/core/ListBehaviour.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "common/TextBuilder.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"
#include "testsupport/ScriptedPrompter.h"

#include <QMap>
#include <QThreadPool>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace cafe::admin {
namespace {

// A list whose rows hold the IDs given (a text that is no number stands for an unreadable record); the
// commands record what they were run with.
class ListBehaviourTest : public ::testing::Test {
protected:
    // The source keeps its own copy of the IDs, so the caller's list may go. Column 1 gives the
    // text "n", which is no number and therefore serves as an unreadable ID where a test reads
    // that column too. The row count is set last, once the source that answers for those rows is
    // in place.
    void fill(const QStringList& ids)
    {
        ListModel& grid = window.list();
        grid.setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 1000}});
        grid.setSource([ids](int row, int column) { return Cell{column == 0 ? ids.value(row) : QStringLiteral("n")}; });
        grid.setWrittenRows(int(ids.size()));
    }
    // takeId puts the ID into current, and edit and remove log current instead of an argument, so
    // a log line such as "delete 12" also shows that the ID was handed over before the command
    // ran.
    ListCommands commands()
    {
        ListCommands c;
        c.hint = QStringLiteral("Hinweis");
        c.takeId = [this](int id) { current = id; };
        c.add = [this] { log << QStringLiteral("add"); };
        // Source row and form are read while the command runs, because the form is set just for
        // the time the editor is open; after the call it would be empty.
        c.edit = [this] {
            log << QStringLiteral("edit %1 row %2 from %3")
                       .arg(current)
                       .arg(ModGlobal::getSourceRow())
                       .arg(ModGlobal::getSourceForm());
        };
        c.remove = [this] { log << QStringLiteral("delete %1").arg(current); };
        c.refresh = [this] { log << QStringLiteral("refresh"); };
        return c;
    }

    // Members are built in the order declared: data takes prompter, and window is a reference got
    // from windows, so both have to stay below what they are built from.
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
    test::RecordingPanels panels;
    ListWindows windows;
    ListWindow& window = windows.window(QStringLiteral("frmPhoneNumbers"));
    int current = 0;
    QStringList log;
};

TEST_F(ListBehaviourTest, DeleteRunsRowByRowFromLowerToHigherThenReadsTheListOnce)
{
    // The selection runs from currentRow to endRow and may be given in either direction; -1 stands
    // for no row. An empty told means that nothing comes beyond the question whether to delete.
    struct Case {
        QStringList ids;
        int currentRow;
        int endRow;
        QStringList log;
        QString told; // besides the question
    };
    const QString none = noEntrySelectedText();
    // With 3 to 1 selected the log still starts with row 1, so the delete goes by row number and
    // not by the direction of the selection. In the last case row 1 holds "x": 11 is already
    // deleted by then, 13 is not reached, and no refresh follows.
    const QList<Case> cases{
        {{"11", "12", "13", "14"}, 0, 2, {"delete 11", "delete 12", "delete 13", "refresh"}, {}},
        {{"11", "12", "13", "14"}, 3, 1, {"delete 12", "delete 13", "delete 14", "refresh"}, {}},
        {{"11", "12", "13"}, -1, -1, {}, none},           // right after filling: the header row
        {{}, -1, -1, {}, none},                             // an empty grid
        {{"11", "x", "13"}, 0, 2, {"delete 11"}, none},     // an unreadable row ends it without reload
    };
    for (const Case& c : cases) {
        fill(c.ids);
        window.list().setSelection(c.currentRow, c.endRow);
        log.clear();
        ListBehaviour behaviour(window, prompter, panels, commands());
        // The first answer is for the delete question, the second for the message that no entry is
        // selected. The question comes even when there is no selection, so those cases need both
        // answers.
        prompter.answer(Answer::Yes);
        if (!c.told.isEmpty())
            prompter.answer(Answer::Ok);
        behaviour.CmdDelete_Click();
        EXPECT_EQ(log, c.log) << c.currentRow << "-" << c.endRow;
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.lastQuestion().text, c.told);
        }
        // An answer left over would mean that a message did not come, and the next case would take
        // it by mistake.
        prompter.expectEmpty();
    }
}

TEST_F(ListBehaviourTest, AListWithASetDeleteTakesTheSelectedRowsInOneCallAndDropsThemWithoutReadingAgain)
{
    // Rows leave the list at once only where deleted, the set delete's own answer, and
    // refreshAfterDelete are both true; the cases "refused" and "a list that keeps them until
    // refresh" switch off one of them each.
    struct Case {
        const char* what;
        QStringList ids;
        int currentRow;
        int endRow;
        bool deleted;            // what the set delete answers
        bool refreshAfterDelete;
        QStringList log;
        QStringList left;        // the IDs the list shows afterwards
        QString told;            // besides the question
    };
    const QString none = noEntrySelectedText();
    // "x" at row 1 ends the walk with 11 collected, so the set delete still runs for 11 and the
    // list keeps x and 13. With "x" first nothing is collected and the set delete is not called.
    // No log here holds "refresh": where rows go, they are taken out of the model instead.
    const QList<Case> cases{
        {"the middle rows", {"11", "12", "13", "14"}, 1, 2, true, true, {"delete set 12,13"}, {"11", "14"}, {}},
        {"selected upwards", {"11", "12", "13", "14"}, 3, 1, true, true, {"delete set 12,13,14"}, {"11"}, {}},
        {"refused", {"11", "12", "13"}, 0, 2, false, true, {"delete set 11,12,13"}, {"11", "12", "13"}, {}},
        {"an unreadable row ends the walk", {"11", "x", "13"}, 0, 2, true, true, {"delete set 11"}, {"x", "13"}, none},
        {"an unreadable first row", {"x", "12"}, 0, 1, true, true, {}, {"x", "12"}, none},
        {"a list that keeps them until refresh", {"11", "12"}, 0, 1, true, false, {"delete set 11,12"}, {"11", "12"}, {}},
    };
    for (const Case& c : cases) {
        fill(c.ids);
        window.list().setSelection(c.currentRow, c.endRow);
        log.clear();
        // The local hides the method of the same name, hence the call through this.
        ListCommands commands = this->commands();
        commands.refreshAfterDelete = c.refreshAfterDelete;
        // commands() has set remove as well; no log here expects a line such as "delete 12", so
        // the set delete has to take its place. The lambda refers to c and log, which outlive the
        // behaviour of this pass.
        commands.removeSet = [&](const QVariantList& ids) {
            QStringList texts;
            for (const QVariant& id : ids)
                texts << id.toString();
            log << QStringLiteral("delete set ") + texts.join(QLatin1Char(','));
            return c.deleted;
        };
        ListBehaviour behaviour(window, prompter, panels, commands);
        prompter.answer(Answer::Yes);
        if (!c.told.isEmpty())
            prompter.answer(Answer::Ok);
        behaviour.CmdDelete_Click();
        EXPECT_EQ(log, c.log) << c.what;
        // Read back through the model, because the source is not changed by the delete and still
        // answers by its old row numbers; the model has to map the rows that are left.
        QStringList left;
        for (int row = 0; row < window.list().writtenRows(); ++row)
            left << window.list().cell(row, 0).text;
        EXPECT_EQ(left, c.left) << c.what;
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.lastQuestion().text, c.told) << c.what;
        }
        prompter.expectEmpty();
    }
}

// Rows taken out of a list: the others keep their cells; a run leaves as removed rows, so that a view keeps what it
// measured of the rest, and only scattered rows reset the list.
TEST(ListModelRows, ARunLeavesAsRemovedRowsAndScatteredRowsResetTheList)
{
    // rows are positions in a list of five whose IDs run from 10 to 14, so row 1 shows 11. The
    // order of a run does not matter: 2, 1 is reported as first row 1 and last row 2.
    struct Case {
        const char* what;
        QList<int> rows;
        QStringList left;
        int resets;
        QList<int> removedRange; // first and last row reported removed; empty: none
    };
    const Case cases[] = {
        {"a run", {2, 1}, {"10", "13", "14"}, 0, {1, 2}},
        {"scattered rows", {0, 3}, {"11", "12", "14"}, 1, {}},
        {"rows outside the list", {-1, 5}, {"10", "11", "12", "13", "14"}, 0, {}},
    };
    for (const Case& c : cases) {
        ListModel model;
        model.setColumns({{QStringLiteral("ID"), 500}});
        model.setSource([](int row, int) { return Cell{QString::number(10 + row)}; });
        model.setWrittenRows(5);
        // The selection covers the run of the first case, so that the test can see it end when
        // those rows go.
        model.setSelection(1, 2);
        // The spies start after the set-up, so that no signal sent while the model was being
        // filled is counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.removeRows(c.rows);
        QStringList left;
        for (int row = 0; row < model.writtenRows(); ++row)
            left << model.cell(row, 0).text;
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(resets.size(), c.resets) << c.what;
        // This has to stop the test when it fails, since the checks below index removed[0].
        ASSERT_EQ(removed.size(), c.removedRange.isEmpty() ? 0 : 1) << c.what;
        if (!c.removedRange.isEmpty()) {
            // rowsRemoved carries the parent, the first and the last row, so the range is in
            // arguments 1 and 2.
            EXPECT_EQ(removed[0][1].toInt(), c.removedRange[0]) << c.what;
            EXPECT_EQ(removed[0][2].toInt(), c.removedRange[1]) << c.what;
            EXPECT_EQ(model.currentRow(), -1) << c.what << ": the selection ends";
        }
    }
}

// A writer of every cell gets each cell's text as the list shows it: from the renderer's texts where it gives them,
// from an editor's write-back, and for the rows kept, also after rows were taken out.
TEST(ListModelTexts, EachCellsTextIsTheOneItsCellShows)
{
    struct Case {
        const char* what;
        bool texts; // the renderer gives the texts alone too
        // May be empty, which leaves the list as filled; it is tested before the call, because
        // calling an empty std::function throws.
        std::function<void(ListModel&)> change;
        QStringList shown; // row by row, the columns' texts joined by ';'
    };
    // keepRows takes over the order it is given as well as the choice: {3, 1} shows 13 before 11.
    const QList<Case> cases{
        {"cells alone", false, {}, {"10;a0", "11;a1", "12;a2", "13;a3"}},
        {"texts", true, {}, {"10;a0", "11;a1", "12;a2", "13;a3"}},
        {"a written cell", true, [](ListModel& m) { m.setCell(1, 1, Cell{QStringLiteral("neu")}); },
            {"10;a0", "11;neu", "12;a2", "13;a3"}},
        {"rows kept", true, [](ListModel& m) { m.keepRows({3, 1}); }, {"13;a3", "11;a1"}},
        {"rows kept after a row taken out", true,
            [](ListModel& m) {
                // With row 1 out the list shows 10, 12 and 13, so positions 0 and 2 are 10 and 13.
                // Were keepRows to count by the source's rows, it would give 10 and 12.
                m.removeRows({1});
                m.keepRows({0, 2});
            },
            {"10;a0", "13;a3"}},
    };
    for (const Case& c : cases) {
        ListModel model;
        model.setColumns({{QStringLiteral("ID"), 500}, {QStringLiteral("Name"), 500}});
        auto text = [](int row, int column) {
            return column == 0 ? QString::number(10 + row) : QStringLiteral("a%1").arg(row);
        };
        // Stays empty in the first case, where appendText has no text source to ask and must get
        // the text from the cell.
        ListModel::TextSource texts;
        if (c.texts)
            texts = [text](int row, int column, TextBuilder& out) { out.add(text(row, column)); };
        model.setSource([text](int row, int column) { return Cell{text(row, column)}; }, texts);
        model.setWrittenRows(4);
        if (c.change)
            c.change(model);
        // Two ways to the same text: shown goes through cell(), written through appendText() with
        // the separators added here. Both are compared with one expectation, so that they cannot
        // drift apart unnoticed.
        QStringList shown;
        QStringList written;
        for (int row = 0; row < model.writtenRows(); ++row) {
            QStringList cells;
            TextBuilder line;
            for (int column = 0; column < model.columnCount(); ++column) {
                cells << model.cell(row, column).text;
                if (column > 0)
                    line.add(u';');
                model.appendText(row, column, line);
            }
            shown << cells.join(QLatin1Char(';'));
            written << line.toString();
        }
        const QString expected = c.shown.join(QLatin1Char('|'));
        EXPECT_EQ(shown.join(QLatin1Char('|')), expected) << c.what;
        EXPECT_EQ(written.join(QLatin1Char('|')), expected) << c.what;
        // One past the last row and one past the last column are both outside, and appendText has
        // to add nothing for either.
        TextBuilder outside;
        model.appendText(model.writtenRows(), 0, outside);
        model.appendText(0, model.columnCount(), outside);
        EXPECT_EQ(outside.size(), 0) << c.what;
    }
}

// The rows a source holds go on another thread when the list lets the source go: freeing a search of 100,000
// customers held the window.
TEST(ListModelSources, TheRowsASourceHeldGoOnAnotherThread)
{
    // The destructor notes the thread it runs on, which is how the test learns where the rows were
    // freed.
    struct Rows {
        std::atomic<bool>* released;
        std::thread::id* where;
        ~Rows()
        {
            *where = std::this_thread::get_id();
            *released = true;
        }
    };
    // Clearing the list and setting another source both drop the old one, so both have to hand its
    // rows over.
    const QList<std::pair<const char*, std::function<void(ListModel&)>>> cases{
        {"cleared", [](ListModel& m) { m.clear(); }},
        {"another source", [](ListModel& m) { m.setSource([](int, int) { return Cell{}; }); }},
    };
    for (const auto& [what, letGo] : cases) {
        std::atomic<bool> released = false;
        std::thread::id where;
        ListModel model;
        model.setColumns({{QStringLiteral("ID"), 500}});
        auto rows = std::make_shared<Rows>(Rows{&released, &where});
        // The cell source and the text source share the rows, which are freed when the last copy
        // goes; the model therefore has to give up both away from this thread.
        model.setSource([rows](int, int) { return Cell{}; },
            [rows](int, int, TextBuilder&) {});
        // The test's own share has to go first; otherwise it would be the last one, and the rows
        // would be freed here at the end of the pass.
        rows.reset();
        letGo(model);
        // Waits up to ten seconds for the global pool, where the release is expected to run. The
        // wait also keeps released and where alive for as long as the destructor may write to
        // them.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << what;
        ASSERT_TRUE(released) << what;
        EXPECT_NE(where, std::this_thread::get_id()) << what;
    }
}

TEST_F(ListBehaviourTest, ASetDeleteTakesTheRowsOtherIdsAsOneRowsDeleteDoes)
{
    // A program's list: its ID and its computer's.
    struct Case {
        // The texts of column 1, row by row; "x" makes its row unreadable although the ID in
        // column 0 is a number.
        QStringList computers;
        QStringList log;
        QString told;
    };
    // For 7 and x the first row is collected with computer 7, the second ends the walk, and the
    // set delete still gets 11. With x first nothing is collected, so no set delete is logged.
    const QList<Case> cases{
        {{"7", "7"}, {"delete set 11,12 on 7"}, {}},
        {{"7", "x"}, {"delete set 11 on 7"}, noEntrySelectedText()},
        {{"x", "7"}, {}, noEntrySelectedText()},
    };
    for (const Case& c : cases) {
        ListModel& grid = window.list();
        grid.setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("Computer"), 1000}});
        const QStringList ids{"11", "12"};
        grid.setSource([ids, c](int row, int column) { return Cell{(column == 0 ? ids : c.computers).value(row)}; });
        grid.setWrittenRows(2);
        grid.setSelection(0, 1);
        log.clear();
        int computer = 0;
        ListCommands commands = this->commands();
        // Pairs a column with the command that takes its number. The set delete is passed the IDs
        // of column 0 alone, so computer must have been filled before removeSet reads it.
        commands.moreIds = {{1, [&computer](int id) { computer = id; }}};
        commands.removeSet = [&](const QVariantList& taken) {
            QStringList texts;
            for (const QVariant& id : taken)
                texts << id.toString();
            log << QStringLiteral("delete set %1 on %2").arg(texts.join(QLatin1Char(','))).arg(computer);
            return true;
        };
        ListBehaviour behaviour(window, prompter, panels, commands);
        prompter.answer(Answer::Yes);
        if (!c.told.isEmpty())
            prompter.answer(Answer::Ok);
        behaviour.CmdDelete_Click();
        EXPECT_EQ(log, c.log) << c.computers.join(',').toStdString();
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.lastQuestion().text, c.told);
        }
        prompter.expectEmpty();
    }
}

TEST_F(ListBehaviourTest, NoToTheQuestionDeletesNothing)
{
    fill({"11"});
    window.list().setCurrentRow(0);
    ListBehaviour behaviour(window, prompter, panels, commands());
    // One answer is enough: after No nothing more may be shown, so the delete question is still
    // the last one when it is checked below.
    prompter.answer(Answer::No);
    behaviour.CmdDelete_Click();
    EXPECT_EQ(prompter.lastQuestion().text, deleteQuestionText());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ListBehaviourTest, EditTakesOneRowAndHoldsItAsTheSourceOnlyWhileTheEditorIsOpen)
{
    fill({"11", "12", "13"});
    ListBehaviour behaviour(window, prompter, panels, commands());
    window.list().setCurrentRow(1);
    // Rows count from 0, so row 1 holds 12. The command logs the source while it is set, and the
    // check after the call shows that the form is cleared again.
    behaviour.Grid_DblClick();
    EXPECT_EQ(log, QStringList({"edit 12 row 1 from frmPhoneNumbers"}));
    EXPECT_EQ(ModGlobal::getSourceForm(), QString());

    // With three rows selected the edit command must not run: a message comes, and the log keeps
    // the single line of the double click.
    behaviour.mnuSelectAll_Click();
    prompter.answer(Answer::Ok);
    behaviour.cmdEdit_Click();
    EXPECT_EQ(prompter.lastQuestion().text, severalEntriesSelectedText());
    EXPECT_EQ(log.size(), 1);
}

TEST_F(ListBehaviourTest, SelectAllOnAnEmptyGridChangesNothingAndNewReadsAgainOnlyWhereAsked)
{
    fill({});
    ListBehaviour behaviour(window, prompter, panels, commands());
    // Without rows there is nothing to make current, so the current row stays at -1 instead of
    // becoming 0.
    behaviour.mnuSelectAll_Click();
    EXPECT_EQ(window.list().currentRow(), -1);
    behaviour.mnuAddNew_Click();
    EXPECT_EQ(log, QStringList({"add"}));

    // refreshAfterAdd has its default above, where add alone is logged; set to true, it makes a
    // refresh follow the add.
    ListCommands reading = commands();
    reading.refreshAfterAdd = true;
    ListBehaviour computers(window, prompter, panels, reading);
    log.clear();
    computers.mnuAddNew_Click();
    EXPECT_EQ(log, QStringList({"add", "refresh"}));
}

TEST_F(ListBehaviourTest, TheHintShowsOnActivationAndGoesWithTheWindow)
{
    {
        // The inner scope ends the behaviour's life, as closing the window would: its destructor
        // is what empties the panel.
        ListBehaviour behaviour(window, prompter, panels, commands());
        behaviour.Form_Activate();
        EXPECT_EQ(panels.panels[2], "Hinweis");
        EXPECT_EQ(window.lblMessage(), "Hinweis");
    }
    EXPECT_EQ(panels.panels[2], QString());
}

TEST_F(ListBehaviourTest, ActivationShowsTheWindowsToolbarAloneButForTheKeptOnesAndUnloadBringsBackTheGeneralOne)
{
    ListCommands c = commands();
    c.toolbar = QStringLiteral("PhoneToolbar");
    c.keptToolbars = {QStringLiteral("PaymentFormToolbar"), QStringLiteral("ScreenSaverToolBar")};
    // Holds the last state given for each name. The kept toolbars start as shown, so they stay
    // true only if the behaviour does not switch them off.
    QMap<QString, bool> shown;
    for (const QString& kept : c.keptToolbars)
        shown.insert(kept, true);
    {
        ListBehaviour behaviour(window, prompter, panels, c);
        behaviour.setToolbarSwitch([&](const QString& name, bool visible) { shown.insert(name, visible); });
        behaviour.Form_Activate();
        // QMap goes through its keys in order, so the names come out sorted and can be compared
        // with a fixed list.
        QStringList visible;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (it.value())
                visible << it.key();
        EXPECT_EQ(visible, QStringList({"PaymentFormToolbar", "PhoneToolbar", "ScreenSaverToolBar"}));
        // The count includes the two kept toolbars put in above, so the activation must have
        // switched the nine others: PhoneToolbar on, the rest off.
        EXPECT_EQ(shown.size(), 11) << "every toolbar of the main window";
    }
    // The behaviour is gone here. Its destructor has switched PhoneToolbar off and GeneralToolbar
    // on, through the same switch, so shown has to be declared outside the scope.
    QStringList visible;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (it.value())
            visible << it.key();
    EXPECT_EQ(visible, QStringList({"GeneralToolbar", "PaymentFormToolbar", "ScreenSaverToolBar"}));

    // A window that names no toolbar switches none.
    shown.clear();
    ListBehaviour plain(window, prompter, panels, commands());
    plain.setToolbarSwitch([&](const QString& name, bool visible) { shown.insert(name, visible); });
    plain.Form_Activate();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ListBehaviourTest, FurtherIdColumnsAreTakenTooAndADeleteMayLeaveTheRowsUntilRefresh)
{
    fill({"11", "12"});
    int second = 0;
    ListCommands c = commands();
    c.moreIds = {{1, [&](int id) { second = id; }}};
    c.refreshAfterDelete = false;
    ListBehaviour behaviour(window, prompter, panels, c);

    // Column 1 holds "n": no entry to act on, and nothing made current.
    window.list().setSelection(0, 1);
    // Yes to the question, then Ok to the message that no entry is selected.
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    behaviour.CmdDelete_Click();
    EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText());
    EXPECT_TRUE(log.isEmpty());
    // Column 0 could be read as 11, yet takeId did not run: the IDs of a row have to be read
    // completely before the first of them is handed on.
    EXPECT_EQ(current, 0);

    // Now column 1 gives 7 in both rows, so the walk can go through to the end.
    window.list().setSource([](int row, int column) { return Cell{QString::number(column == 0 ? 11 + row : 7)}; });
    window.list().setWrittenRows(2);
    window.list().setSelection(0, 1);
    prompter.answer(Answer::Yes);
    behaviour.CmdDelete_Click();
    EXPECT_EQ(log, QStringList({"delete 11", "delete 12"})) << "no reload";
    EXPECT_EQ(second, 7);
    prompter.expectEmpty();
}

// A batch's walk over many rows as a log-out or delete makes it, on a steady count that moves one millisecond every
// ten rows: the progress window shows a step and lets events run once the refresh interval has passed, not per row
// nor per fixed number of rows.
class BatchWalkTest : public ListBehaviourTest {
protected:
    // Exposes the walk.
    class Batch final : public ListBehaviour {
    public:
        using ListBehaviour::ListBehaviour;
        using ListBehaviour::collectSelected;
        using ListBehaviour::endBatch;
    };

    // Walks `rows` rows with rows first..last selected; the rows collected.
    QList<int> walk(int rows, int first, int last)
    {
        // The IDs run from 1, so row 0 holds 1; what walk returns are row numbers, not these IDs.
        QStringList ids;
        for (int row = 0; row < rows; ++row)
            ids << QString::number(row + 1);
        fill(ids);
        window.list().setSelection(first, last);
        Batch batch(window, prompter, panels, commands());
        QList<int> collected;
        // The three parts are the text shown for a row, what is done with a selected row and the
        // text shown once the walk is over. The second just records the row, so the test sees how
        // far the walk came.
        batch.collectSelected({[](int row) { return QStringLiteral("Zeile %1").arg(row); },
            [&collected](int row) { collected << row; }, QStringLiteral("Bitte warten...")},
            services);
        batch.endBatch(services);
        return collected;
    }

    cafe::test::ManualClock progressClock;
    ProgressWindow progress{progressClock, panels};
    test::RecordingDialogs dialogs;
    test::FakeFillers fillers;
    cafe::test::RecordingTicketPrinter printer;
    qint64 reads = 0;
    QList<double> shown; // the bar's value at each turn of the events
    std::function<void()> onEvents;
    // Built from the members above, so it has to stay below them. A turn of the events records the
    // bar first and then runs onEvents, so a test can react to the value just shown. The interval
    // is 50 ms and the clock gives the number of reads divided by 10, rounded down: read 1 gives 0
    // and read 500 gives 50, so an interval takes about 500 reads.
    OperationServices services{prompter, data, dialogs, fillers, progress, panels, printer,
        [this] {
            shown << progress.value();
            if (onEvents)
                onEvents();
        },
        {}, std::chrono::milliseconds(50), [this] { return ++reads / 10; }};
};

TEST_F(BatchWalkTest, TheWalkShowsItsStepsByTimeAndCollectsEverySelectedRow)
{
    // 100 to 9899 are 9899 - 100 + 1 = 9800 rows. The steps count all 10000 rows, selected or not,
    // which is why the bar still ends at 10000.
    const QList<int> collected = walk(10000, 100, 9899);
    ASSERT_EQ(collected.size(), 9800);
    EXPECT_EQ(collected.first(), 100);
    EXPECT_EQ(collected.last(), 9899);
    // Before the walk, at steps 1, 500, 1000 ... 10000 (50 ms of 10 rows a millisecond), and with the wait text.
    ASSERT_EQ(shown.size(), 23);
    // One turn before the walk, 21 during it (step 1 and the 20 multiples of 500) and one with the
    // wait text make 23. So shown[1] is step 1, shown[2] step 500, and shown[21] step 20 * 500 =
    // 10000.
    EXPECT_EQ(shown[1], 1);
    EXPECT_EQ(shown[2], 500);
    EXPECT_EQ(shown[21], 10000);
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Bitte warten..."));
    EXPECT_FALSE(progress.isBusy());
}

TEST_F(BatchWalkTest, ACancelReadDuringAStepKeepsWhatWasCollectedUntilThen)
{
    // Cancels from within the events, where a click on the button would arrive too, at the turn in
    // which the bar reads 1000.
    onEvents = [this] {
        if (progress.value() == 1000)
            progress.cmdCancel_Click();
    };
    const QList<int> collected = walk(10000, 0, 9999);
    // The row shown when the cancel came is still taken; the walk ends before the next.
    ASSERT_EQ(collected.size(), 1000);
    // Steps count from 1 and rows from 0, so step 1000 belongs to row 999.
    EXPECT_EQ(collected.last(), 999);
}

} // namespace
} // namespace cafe::admin
