/*
 * Drives the prefix editor against a real table holding two prefixes and checks what reaches the
 * database, the prompter, the status bar and the one row of the prefix list. SetUp has to store
 * Berlin first, because the list source, the edit helper and the stored-value query all work from
 * its ID. An edit runs through editBerlin, which sets the current ID, opens the editor from a
 * named list, lets the test type and then presses OK. The list row starts with placeholder texts,
 * so a cell that still reads "alt" was not written by a save.
 */
#include "WorkstationFixture.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/PhoneNumbersRenderer.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/workstations/IPPhone.h"
#include "admin/core/SourceRow.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Compared whole with the prompter's last question, so the spelling here has to equal the text
// shown, letter for letter.
const QString duplicateText =
    QStringLiteral("Vorwahl konnte nicht erstellt oder geändert werden. Diese Vorwahl exisiert schon in der Datenbank.");

class IPPhoneTest : public test::WorkstationEditorTest {
protected:
    void SetUp() override
    {
        WorkstationEditorTest::SetUp();
        berlin = insertRow(QStringLiteral("Tbl_IPPhone"), {{QStringLiteral("Prefix"), QStringLiteral("030")},
            {QStringLiteral("PricePerMinute"), 0.12346}, {QStringLiteral("ProviderPricePerMinute"), 0.05},
            {QStringLiteral("Description"), QStringLiteral("Berlin")}});
        // The second prefix gives the duplicate test something to collide with: typing "089" while
        // Berlin is current clashes with this row, not with Berlin's own.
        insertRow(QStringLiteral("Tbl_IPPhone"), {{QStringLiteral("Prefix"), QStringLiteral("089")},
            {QStringLiteral("PricePerMinute"), 0.1}, {QStringLiteral("ProviderPricePerMinute"), 0.04},
            {QStringLiteral("Description"), QStringLiteral("München")}});
        // The prefix list as the renderer leaves it: Berlin in model row 0.
        ListModel& grid = windows.window(QStringLiteral("frmPhoneNumbers")).list();
        grid.setColumns(QList<ListColumn>(PhoneNumberColumns::Count, ListColumn{}));
        // Captures the fixture and reads berlin at the time of the call. Column 0 answers with the
        // ID, the other columns with "alt".
        grid.setSource([this](int, int column) {
            return Cell{column == 0 ? QString::number(berlin) : QStringLiteral("alt")};
        });
        grid.setWrittenRows(1);
    }

    // The editor opened on Berlin as the edit command opens it, from the list named `from`.
    void editBerlin(const QString& from, const std::function<void(IPPhone&)>& typing)
    {
        // Set before the editor opens: it names the row the save changes, while editFromRow names
        // the list and row that receive the texts. The two are independent, which the search case
        // relies on.
        ModGlobal::setCurrentPhoneNumberID(int(berlin));
        editFromRow(from, 0, [&] {
            IPPhone dialog(services(), windows);
            // A failed ASSERT leaves this lambda and not the whole test, so the lines after
            // editBerlin still run and may report further failures.
            ASSERT_EQ(fillPhoneNumber(data.dbGetPhoneNumberByID(int(berlin)), dialog), FillOutcome::Filled);
            dialog.setAction(QStringLiteral("EditPhoneNumber"));
            typing(dialog);
            dialog.cmdOK_Click();
            EXPECT_TRUE(dialog.completed());
        });
    }
    // A column name cannot be bound as a parameter, so it is put into the statement text; the ID
    // is bound. Pass literal column names.
    QVariant stored(const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_IPPhone WHERE ID = ?").arg(QLatin1String(column)),
            {berlin});
    }
    QString listCell(int column) { return windows.window(QStringLiteral("frmPhoneNumbers")).list().cell(0, column).text; }

    qint64 berlin = 0;
    ListWindows windows;
};

TEST_P(IPPhoneTest, ADuplicatePrefixShowsTheEnginesTextAndKeepsTheDialogWithItsValues)
{
    // Create and edit must both give the same text. With Berlin current, the edit tries to turn
    // 030 into 089, which Tbl_IPPhone already holds.
    for (const QString& action : {QStringLiteral("CreatePhoneNumber"), QStringLiteral("EditPhoneNumber")}) {
        ModGlobal::setCurrentPhoneNumberID(int(berlin));
        IPPhone dialog(services(), windows);
        dialog.setAction(action);
        dialog.setField(QStringLiteral("txtPrefix"), QStringLiteral("089"));
        dialog.setField(QStringLiteral("txtPricePerMinute"), QStringLiteral("0,2"));
        dialog.setField(QStringLiteral("txtProviderPricePerMinute"), QStringLiteral("0,1"));
        // Queued before the click, because the question is asked and answered inside cmdOK_Click.
        prompter.answer(Answer::Ok);
        dialog.cmdOK_Click();
        EXPECT_EQ(prompter.lastQuestion().text, duplicateText) << action.toStdString();
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        EXPECT_FALSE(dialog.completed());
        EXPECT_EQ(dialog.text(QStringLiteral("txtPricePerMinute")), "0,2");
    }
    // Two rows show that the create added nothing; the next check shows that the edit left
    // Berlin's prefix alone.
    EXPECT_EQ(count(QStringLiteral("Tbl_IPPhone")), 2);
    EXPECT_EQ(stored("Prefix").toString(), "030");
    EXPECT_EQ(listCell(PhoneNumberColumns::Prefix), "alt") << "nothing written into the list after a failure";
}

TEST_P(IPPhoneTest, AnUnchangedEditSavesItsOwnPrefixAndThePriceRoundedToFourPlaces)
{
    editBerlin(QStringLiteral("frmPhoneNumbers"), [](IPPhone&) {});
    EXPECT_EQ(stored("Prefix").toString(), "030");
    // 0.12346 was inserted and 0.1235 must come back. The unrounded value would differ by 0.00004,
    // far more than the tolerance, so the check fails if the rounding is lost.
    EXPECT_NEAR(stored("PricePerMinute").toDouble(), 0.1235, 1e-9);
    prompter.expectEmpty();
}

TEST_P(IPPhoneTest, AnEditWritesTheTypedTextsIntoTheRowOfThePrefixListOnly)
{
    editBerlin(QStringLiteral("frmPhoneNumbers"), [](IPPhone& d) {
        d.setField(QStringLiteral("txtPrefix"), QStringLiteral("0301"));
        d.setField(QStringLiteral("txtPricePerMinute"), QStringLiteral("0,1230"));
        d.setField(QStringLiteral("txtDescription"), QStringLiteral("Mobil D'land"));
    });
    EXPECT_EQ(listCell(PhoneNumberColumns::Prefix), "0301");
    EXPECT_EQ(listCell(PhoneNumberColumns::PricePerMinute), "0,1230") << "as typed, not written anew";
    // Not typed in this test: the text comes from the stored 0.05 that the editor was filled with,
    // written with a decimal comma.
    EXPECT_EQ(listCell(PhoneNumberColumns::ProviderPricePerMinute), "0,05");
    EXPECT_EQ(listCell(PhoneNumberColumns::Description), "Mobil D'land");
    EXPECT_EQ(listCell(PhoneNumberColumns::ID), QString::number(berlin));
    EXPECT_EQ(stored("Description").toString(), "Mobil D'land");

    // The same slot held for another list, or for none (the search), leaves the prefix list alone.
    for (const QString& from : {QStringLiteral("frmComputers"), QString()}) {
        // Both passes save 0302 for Berlin, so the database moves on while the list still shows
        // the 0301 of the first edit. That difference tells a list write from a database write.
        editBerlin(from, [](IPPhone& d) { d.setField(QStringLiteral("txtPrefix"), QStringLiteral("0302")); });
        EXPECT_EQ(listCell(PhoneNumberColumns::Prefix), "0301");
    }
    EXPECT_EQ(stored("Prefix").toString(), "0302");
}

TEST_P(IPPhoneTest, TheCaptionFollowsTheModeAndTheHintGoesToTheStatusBar)
{
    // The empty action stands for an editor opened without a mode and gets the general caption.
    for (const auto& [action, caption] : {std::pair{"CreatePhoneNumber", "Neue Vorwahl erstellen"},
             std::pair{"EditPhoneNumber", "Vorwahl bearbeiten"}, std::pair{"", "Vorwahlen"}}) {
        IPPhone dialog(services(), windows);
        dialog.setAction(QString::fromLatin1(action));
        dialog.Form_Activate();
        EXPECT_EQ(dialog.caption(), QString::fromUtf8(caption));
        EXPECT_EQ(panels.panels[2], IPPhone::hintText());
    }
}

// TEST_P bodies run once the suite is instantiated with parameters, here the database engines; a
// new test in this fixture needs no further entry.
CAFE_ENGINE_TEST_SUITE(IPPhoneTest);

} // namespace
} // namespace cafe::admin
