/*
 * Creates and edits computers through the editor and compares the database with the row shown in
 * the computer list. SetUp stores PC01 and gives the list one row whose picture comes from a field
 * that a test can change. An edit reaches that row when it was opened from the computer list,
 * while an edit from the search changes the database alone. The picture joins two facts, whether
 * the computer is enabled and whether the workstation reported itself out of order, and the editor
 * may change the first of them.
 */
#include "WorkstationFixture.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/workstations/NewComputer.h"
#include "admin/core/SourceRow.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class NewComputerTest : public test::WorkstationEditorTest {
protected:
    void SetUp() override
    {
        WorkstationEditorTest::SetUp();
        pc01 = insertRow(QStringLiteral("Tbl_Computer"), {{QStringLiteral("ComputerName"), QStringLiteral("PC01")},
            {QStringLiteral("Processor"), QStringLiteral("i5")}, {QStringLiteral("Enabled"), true}});
        ListModel& grid = windows.window(QStringLiteral("frmComputers")).list();
        grid.setColumns(QList<ListColumn>(ComputerColumns::Count, ListColumn{}));
        // Reads shownActive and pc01 when a cell is asked for, so a test can still choose the
        // picture after SetUp. The other columns say "alt" until a save writes them.
        grid.setSource([this](int, int column) {
            if (column == ComputerColumns::Active)
                return Cell{{}, shownActive, Qt::AlignCenter};
            return Cell{column == 0 ? QString::number(pc01) : QStringLiteral("alt")};
        });
        grid.setWrittenRows(1);
    }
    // The texts go into the boxes in the order of the array below. QStringList::value gives an
    // empty string past the end, so {"PC01", "i7"} fills name and processor and empties the other
    // three.
    void type(NewComputer& d, const QStringList& texts, bool enabled)
    {
        const char* boxes[] = {"txtComputerName", "txtCPU", "txtClock", "txtRam", "txtHardDisk"};
        for (int i = 0; i < 5; ++i)
            d.setField(QString::fromLatin1(boxes[i]), texts.value(i));
        d.setField(QStringLiteral("chkActivateComputer"), enabled);
    }
    Cell listCell(int column) { return windows.window(QStringLiteral("frmComputers")).list().cell(0, column); }

    qint64 pc01 = 0;
    int shownActive = picOnline;
    ListWindows windows;
};

TEST_P(NewComputerTest, ADuplicateNameShowsError110AndKeepsTheTypedValues)
{
    NewComputer dialog(services(), windows);
    dialog.setAction(QStringLiteral("CreateComputer"));
    type(dialog, {"PC01", "i7"}, true);
    prompter.answer(Answer::Ok);
    dialog.CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Computer konnte nicht erstellt oder geändert werden. Ein Computer mit diesem Netzwerknamen "
                       "exisiert schon in der Datenbank."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_FALSE(dialog.completed());
    EXPECT_EQ(dialog.text(QStringLiteral("txtCPU")), "i7");
    // PC01 from SetUp is still the one row, so the refused create stored nothing.
    EXPECT_EQ(count(QStringLiteral("Tbl_Computer")), 1);
}

// A workstation finds its row by its name: an empty one is refused at its box; the other texts may stay empty. A new
// computer starts active, so that its first customer is let in.
TEST_P(NewComputerTest, AnEmptyNameIsRefusedAndEmptyOtherTextsAreSavedAsTypedWithTheComputerActive)
{
    NewComputer dialog(services(), windows);
    dialog.setAction(QStringLiteral("CreateComputer"));
    // A single answer covers the first save; the second, with a name typed, must ask nothing.
    prompter.answer(Answer::Ok);
    dialog.CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Computername: Bitte geben Sie einen Namen ein."));
    EXPECT_EQ(dialog.focusControl(), QStringLiteral("txtComputerName"));
    EXPECT_FALSE(dialog.completed());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Computer WHERE ComputerName = ''")).toInt(), 0);

    // The same dialog goes on after the refusal. The checkbox is never touched here, so the
    // Enabled found below is the dialog's own starting value.
    dialog.setField(QStringLiteral("txtComputerName"), QStringLiteral("PC09"));
    dialog.CmdSave_Click();
    EXPECT_TRUE(dialog.completed());
    // Comparing with '' also rules out NULL, because in SQL NULL = '' is not true. Empty boxes
    // have to be stored as empty texts.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Computer WHERE ComputerName = 'PC09' AND "
                                         "Processor = '' AND HD = '' AND Enabled = ?"),
                  {true})
                  .toInt(),
        1);
    prompter.expectEmpty();
}

TEST_P(NewComputerTest, AnEditFromTheListTurnsTheRowsPictureAtOnceAndTheSearchsEditWritesNoRow)
{
    // The search comes first on purpose: it must leave the online picture standing. After the
    // list's edit the picture would already be offline and this check would have nothing to show.
    for (const QString& from : {QString(), QStringLiteral("frmComputers")}) {
        ModGlobal::setCurrentComputerID(int(pc01));
        editFromRow(from, 0, [&] {
            NewComputer dialog(services(), windows);
            dialog.setAction(QStringLiteral("EditComputer"));
            // The empty third text belongs to the clock, "8 GB" to the memory, and the hard disk,
            // left out, becomes empty too.
            type(dialog, {"PC01", "O'Neill-PC", "", "8 GB"}, false);
            dialog.CmdSave_Click();
            EXPECT_TRUE(dialog.completed());
        });
        if (from.isEmpty()) {
            EXPECT_EQ(listCell(ComputerColumns::Active).icon, picOnline) << "opened from the search";
        }
    }
    EXPECT_EQ(listCell(ComputerColumns::Active).icon, picOffline);
    // The new picture must not cost the cell its centring, which came from the source in SetUp.
    EXPECT_EQ(listCell(ComputerColumns::Active).alignment, Qt::AlignCenter);
    EXPECT_EQ(listCell(ComputerColumns::Processor).text, "O'Neill-PC");
    // An empty text replaces "alt" as well; the save does not skip empty boxes when it writes the
    // row.
    EXPECT_EQ(listCell(ComputerColumns::Clock).text, "");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Processor FROM Tbl_Computer WHERE ID = ?"), {pc01}).toString(),
        "O'Neill-PC");
    prompter.expectEmpty();
}

// The workstation's own word that it is out of order is not the editor's: a save switches the computer as typed,
// and the row and the database keep the word.
TEST_P(NewComputerTest, AnEditKeepsTheWorkstationsOwnWordInTheRowAndTheDatabase)
{
    // Database and list are brought to the same state by hand, since no workstation is running
    // here to report it.
    db().exec(QStringLiteral("UPDATE Tbl_Computer SET SeatOutOfOrder = ? WHERE ID = ?"), {true, pc01});
    shownActive = picOutOfOrder;
    ModGlobal::setCurrentComputerID(int(pc01));
    // Off and then on again: the picture goes from out of order to offline and out of order, and
    // back. An editor that knew two pictures would lose the report on the first save.
    for (const bool enabled : {false, true}) {
        editFromRow(QStringLiteral("frmComputers"), 0, [&] {
            NewComputer dialog(services(), windows);
            dialog.setAction(QStringLiteral("EditComputer"));
            type(dialog, {"PC01"}, enabled);
            dialog.CmdSave_Click();
            EXPECT_TRUE(dialog.completed());
        });
        EXPECT_EQ(listCell(ComputerColumns::Active).icon, enabled ? picOutOfOrder : picOfflineOutOfOrder);
        const ResultTable row = db().query(QStringLiteral("SELECT Enabled, SeatOutOfOrder FROM Tbl_Computer WHERE ID = ?"),
            {pc01});
        EXPECT_EQ(row.value(0, 0).toBool(), enabled);
        // Checked after both saves, because an update that also wrote this column could clear it
        // in either direction.
        EXPECT_TRUE(row.value(0, 1).toBool());
    }
    prompter.expectEmpty();
}

CAFE_ENGINE_TEST_SUITE(NewComputerTest);

} // namespace
} // namespace cafe::admin
