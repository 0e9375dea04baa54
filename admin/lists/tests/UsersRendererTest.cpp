/*
 * Renders tables of users into the users window and checks the grid, the texts around it and the
 * progress run. Columns are found by name and arranged in the grid's own order, and the renderer
 * empties the table it is given, so each render needs a new one. Between blocks of rows it lets
 * events run, and the tests use that moment to cancel or to unload the window. The caption is
 * built on the text the window already has, which is why it is set before a render.
 */
#include "PeopleFixture.h"

#include "admin/lists/UsersRenderer.h"

#include <QAbstractItemModelTester>

namespace cafe::admin {
namespace {

// Used as the window's caption; the renderer adds count and time to the caption, while the context
// stays at this bare text.
const QString allUsers = QStringLiteral("Alle Users");

// The columns of Tbl_Users in the table's order, with one name in other letters.
QStringList userColumns()
{
    // "lastname" still fills the Nachname column, so the lookup by name does not depend on upper
    // or lower case.
    return {QStringLiteral("ID"), QStringLiteral("lastname"), QStringLiteral("FirstName"), QStringLiteral("BirthDate"),
        QStringLiteral("Gender"), QStringLiteral("Country"), QStringLiteral("City"), QStringLiteral("ZIP"),
        QStringLiteral("Street"), QStringLiteral("PhoneNumber"), QStringLiteral("MobileNumber"),
        QStringLiteral("EmailAddress"), QStringLiteral("HomePage"), QStringLiteral("DateLastModified")};
}

// Fourteen values in the order of userColumns(). Birth date, phone and mail can be set to a null
// QVariant to test empty fields; the home page is null in each row.
QVariantList user(int id, QVariant birth = QDateTime(QDate(1970, 2, 3), QTime(0, 0)), QVariant phone = "0301234",
    QVariant mail = "a@b.de")
{
    return {id, QStringLiteral("Muster%1").arg(id), QStringLiteral("Anna"), birth, QStringLiteral("weiblich"),
        QStringLiteral("Deutschland"), QStringLiteral("Berlin"), QStringLiteral("10115"), QStringLiteral("Hauptstr. 1"),
        phone, QStringLiteral("0171"), mail, QVariant(), QDateTime(QDate(2004, 5, 1), QTime(8, 0))};
}

ResultTable users(int n)
{
    ResultTable t(userColumns());
    for (int i = 1; i <= n; ++i)
        t.appendRow(user(i));
    return t;
}

class UsersRendererTest : public test::PeopleFixture {};

TEST_F(UsersRendererTest, FillsTheThirteenColumnsCaptionStatusAndMessage)
{
    ListWindow& w = openWindow(QStringLiteral("frmUsers"), allUsers);
    // The tester watches the model's signals during the render. In this mode it reports a broken
    // model as a warning and does not abort.
    QAbstractItemModelTester tester(&w.list(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ResultTable rs = users(3);
    renderUsers(rs, services);

    // The renderer takes the rows out of the table, so the caller cannot use them afterwards.
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Users [3] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_EQ(w.lblMessage(), w.caption() + QStringLiteral(" Doppelklicken Sie einen Eintrag um diesen zu bearbeiten."));
    EXPECT_EQ(panels.panelText(3),
        QStringLiteral("Sie sehen jetzt Users ihres Cafes. Doppelklicken sie einen Eintrag um diesen zu bearbeiten."));
    EXPECT_EQ(w.getContext(), allUsers);
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(w.isDisplayBlocked());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_EQ(titles(w), (QStringList{"ID", "Nachname", "Vorname", "Geb. Datum", "Geschlecht", "Adresse", "PLZ",
                             "Stadt", "Land", "Telefon", "Mobil", "Email", "Homepage"}));
    // Thirteen equal widths, except that the ID column is hidden with width 0.
    QList<int> designed(13, 1200);
    designed[0] = 0;
    EXPECT_EQ(widths(w), designed);
    ASSERT_EQ(w.list().rowCount(), 3);
    // A birth date at midnight shows as the date alone; the empty home page as an empty cell.
    EXPECT_EQ(rowTexts(w, 1), (QStringList{"2", "Muster2", "Anna", "03.02.1970", "weiblich", "Hauptstr. 1", "10115",
                                  "Berlin", "Deutschland", "0301234", "0171", "a@b.de", ""}));
    prompter.expectEmpty();
}

TEST_F(UsersRendererTest, EmptyFieldsLeaveTheirOwnCellsEmpty)
{
    ListWindow& w = openWindow(QStringLiteral("frmUsers"), allUsers);
    ResultTable rs(userColumns());
    // A birth date with a time of day is shown in full, in contrast to one at midnight.
    rs.appendRow(user(1, QDateTime(QDate(1980, 7, 1), QTime(14, 30)), QVariant(), QVariant()));
    rs.appendRow(user(2, QVariant()));
    renderUsers(rs, services);

    EXPECT_EQ(w.list().cell(0, 3).text, QStringLiteral("01.07.1980 14:30:00"));
    EXPECT_EQ(w.list().cell(0, 9).text, QString());
    EXPECT_EQ(w.list().cell(0, 11).text, QString());
    EXPECT_EQ(w.list().cell(0, 10).text, QStringLiteral("0171"));
    // The next row carries nothing of the row before.
    EXPECT_EQ(w.list().cell(1, 3).text, QString());
    EXPECT_EQ(w.list().cell(1, 9).text, QStringLiteral("0301234"));
}

TEST_F(UsersRendererTest, ProgressStepsAfterRowsOneThenEveryHundredAndFirst)
{
    struct Case {
        int rows;
        std::vector<int> steps;
    };
    // Steps come after row 1 and then 101 rows apart: 102, 203 and so on. With 101 rows the second
    // step is just out of reach, with 102 it is met.
    for (const Case& c : {Case{1, {1}}, Case{101, {1}}, Case{102, {1, 102}}, Case{250, {1, 102, 203}}}) {
        SCOPED_TRACE(c.rows);
        // The recorded values belong to the fixture and would otherwise run on from one case to
        // the next.
        progressAtEvents.clear();
        openWindow(QStringLiteral("frmUsers"), allUsers);
        ResultTable rs = users(c.rows);
        renderUsers(rs, services);
        ASSERT_FALSE(progressAtEvents.empty()); // once before the loop
        // The first entry comes from the events run before the loop and is left out of the
        // comparison.
        EXPECT_EQ(std::vector<int>(progressAtEvents.begin() + 1, progressAtEvents.end()), c.steps);
        EXPECT_EQ(progress.minimum(), 1);
        EXPECT_EQ(progress.maximum(), c.rows + 1);
        EXPECT_EQ(windows.window(QStringLiteral("frmUsers")).list().rowCount(), c.rows);
    }
    // The label changes with the steps, so after 250 rows it still names the user of row 203.
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: Muster203"));
}

TEST_F(UsersRendererTest, CancelKeepsTheRowsWrittenAndCountsAll)
{
    ListWindow& w = openWindow(QStringLiteral("frmUsers"), allUsers);
    onEvents = [this] {
        // The value 102 is seen in the events run after row 102. The flag is read at the next
        // step, so another 101 rows are written: 102 + 101 = 203.
        if (progress.value() == 102)
            progress.setCancel(true);
    };
    ResultTable rs = users(500);
    renderUsers(rs, services);

    // Stopped at the step after row 203: rows 1 to 203 stay.
    EXPECT_EQ(w.list().rowCount(), 203);
    // The caption counts the rows of the table, 500, and not the 203 shown.
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Users [500] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_TRUE(w.isShown());
}

TEST_F(UsersRendererTest, ReadAgainInPlaceAnEmptyViewStaysOpenEmptyAndSilent)
{
    ResultTable rs = users(4);
    renderUsers(rs, services);
    ListWindow& w = openWindow(QStringLiteral("frmUsers"), QStringLiteral("Users ohne Account"));

    // With this set before the render, an empty table brings no message and the window stays
    // loaded.
    w.setFollowing(true);
    ResultTable none(userColumns());
    renderUsers(none, services);

    EXPECT_TRUE(prompter.questions().isEmpty());
    ASSERT_TRUE(windows.isLoaded(QStringLiteral("frmUsers")));
    EXPECT_EQ(w.list().rowCount(), 0);
    EXPECT_EQ(w.caption(), QStringLiteral("Users ohne Account [0] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_TRUE(w.lblMessage().startsWith(w.caption()));
}

TEST_F(UsersRendererTest, RenderingTwiceRebuildsTheList)
{
    ListWindow& w = openWindow(QStringLiteral("frmUsers"), allUsers);
    ResultTable first = users(5);
    renderUsers(first, services);
    // Without this the second count would be added behind the first, since the caption still holds
    // the text of the first render.
    w.setCaption(allUsers);
    ResultTable second = users(2);
    renderUsers(second, services);
    EXPECT_EQ(w.list().rowCount(), 2);
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Users [2] Letzte Aktualisierung [13.05.2004 09:15:00]"));
}

TEST_F(UsersRendererTest, AWindowClosedDuringTheRunIsLeftAlone)
{
    openWindow(QStringLiteral("frmUsers"), allUsers);
    // The first events run comes before the loop, so the window is already gone when the rows
    // would be written.
    onEvents = [this] { windows.unload(QStringLiteral("frmUsers")); };
    ResultTable rs = users(300);
    renderUsers(rs, services);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmUsers")));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    // The table is emptied and the progress run ended even though nothing could be shown.
    EXPECT_TRUE(rs.isEmpty());
}

} // namespace
} // namespace cafe::admin
