/*
 * Runs the five search renderers against one shared search window and reads back the titles,
 * widths, rows and current cell they leave there. The builders join fields into a record string, a
 * renderer turns each record into a row, and the tests look the window up again through grid().
 * Unreadable values are met in two ways: the user tab leaves the cell empty and goes on, while the
 * employee, computer and phone tabs stop with an error message. That message needs an answer
 * queued in the prompter before the render.
 */
#include "PeopleFixture.h"

#include "admin/lists/GridWidth.h"
#include "admin/lists/SearchRenderers.h"
#include "common/RecordString.h"

namespace cafe::admin {
namespace {

// The three given fields are padded with ten "x" to thirteen. The user and employee tabs show the
// first three, so an "x" in a cell means that a wrong field was read.
QString userRecord(const QString& id, const QString& last, const QString& first)
{
    QStringList f{id, last, first};
    while (f.size() < 13)
        f << QStringLiteral("x");
    return RecordString::join(f);
}

// Of the eleven fields the accounts tab shows those at index 0, 2 and 3.
QString accountRecord(const QString& id, const QString& userName, const QString& password)
{
    return RecordString::join({id, QStringLiteral("3"), userName, password, QString(), QStringLiteral("FLAT"),
        QStringLiteral("0,05"), QStringLiteral("10"), QStringLiteral("False"), QString(), QStringLiteral("True")});
}

// The price stands at index 2, before the destination at index 3; the phone tab shows them the
// other way round.
QString phoneRecord(const QString& id, const QString& price)
{
    return RecordString::join({id, QStringLiteral("0049"), price, QStringLiteral("Deutschland - 0049")});
}

class SearchRenderersTest : public test::PeopleFixture {
protected:
    // All tabs render into this one window, so each render has to replace what the tab before it
    // left.
    ListWindow& grid() { return windows.window(searchFormName()); }
};

TEST_F(SearchRenderersTest, TheIdColumnIsVisibleAndTheOthersShareTheRest)
{
    struct Case {
        int grid;
        int shared;
    };
    // The ID column takes 1000 twips and the other two halve the rest, with ties going to the even
    // number: 7001 leaves 6001, whose half 3000.5 gives 3000, while 7003 leaves 6003 and 3001.5
    // gives 3002.
    for (const Case& c : {Case{7000, 3000}, Case{7001, 3000}, Case{7003, 3002}, Case{7005, 3002}, Case{9000, 4000}}) {
        SCOPED_TRACE(c.grid);
        reportWidthTwips(grid(), c.grid);
        renderUserSearch({}, services);
        EXPECT_EQ(widths(grid()), (QList<int>{1000, c.shared, c.shared}));
    }
}

TEST_F(SearchRenderersTest, AChosenTabShowsItsTitlesAndNoRows)
{
    struct Case {
        void (*render)(const QStringList&, RenderServices&);
        QStringList titles;
    };
    const Case cases[] = {
        {renderUserSearch, {"User ID", "Nachname", "Vorname"}},
        {renderAccountSearch, {"Account ID", "Username", "Passwort"}},
        {renderEmployeeSearch, {"ID", "Nachname", "Vorname"}},
        {renderComputerSearch, {"Computer ID", "Computername", "Prozessor"}},
        {renderPhoneSearch, {"ID", "Bestimmungsland", "Preis pro Minute"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.first().toStdString());
        c.render({}, services);
        EXPECT_EQ(titles(grid()), c.titles);
        EXPECT_EQ(grid().list().rowCount(), 0);
        EXPECT_EQ(grid().list().currentRow(), -1);
        // Rendering fills the grid but does not show the window.
        EXPECT_FALSE(grid().isShown());
    }
    prompter.expectEmpty(); // no empty-result message
}

TEST_F(SearchRenderersTest, RowsInTheEnginesOrderWithTheIdAsANumber)
{
    // The ID is read as a number, so "0042" loses its zeros. "x" is no number, yet its row is
    // still written with the name.
    renderUserSearch({userRecord(QStringLiteral("0042"), QStringLiteral("Berg"), QStringLiteral("Anna")),
                         userRecord(QStringLiteral("7"), QStringLiteral("Berg"), QStringLiteral("Bert")),
                         userRecord(QStringLiteral("x"), QStringLiteral("Bergmann"), QString())},
        services);
    ASSERT_EQ(grid().list().rowCount(), 3);
    EXPECT_EQ(rowTexts(grid(), 0), (QStringList{"42", "Berg", "Anna"}));
    EXPECT_EQ(rowTexts(grid(), 1), (QStringList{"7", "Berg", "Bert"}));
    // Skipped, not carried over from the row before.
    EXPECT_EQ(rowTexts(grid(), 2), (QStringList{"", "Bergmann", ""}));
    EXPECT_EQ(grid().list().currentRow(), -1);
    prompter.expectEmpty();
}

TEST_F(SearchRenderersTest, TheAccountsTabAfterTheUsersTabReplacesTitlesAndRows)
{
    // Three users come before two accounts, so a leftover third row would show in the row count.
    renderUserSearch({userRecord("1", "A", "B"), userRecord("2", "C", "D"), userRecord("3", "E", "F")}, services);
    renderAccountSearch({accountRecord(QStringLiteral("12"), QStringLiteral("gast12"), QStringLiteral("geheim")),
                            accountRecord(QStringLiteral("13"), QStringLiteral("gast13"), QString())},
        services);
    EXPECT_EQ(titles(grid()), (QStringList{"Account ID", "Username", "Passwort"}));
    ASSERT_EQ(grid().list().rowCount(), 2);
    // Only the length of a password shows; the engine hands out none, which leaves the cell empty.
    EXPECT_EQ(rowTexts(grid(), 0), (QStringList{"12", "gast12", "******"}));
    EXPECT_EQ(rowTexts(grid(), 1), (QStringList{"13", "gast13", ""}));
}

TEST_F(SearchRenderersTest, PricesPerMinuteInCurrencyWithTwoDecimals)
{
    // 0,125 lies halfway between 0,12 and 0,13 and goes to the even digit; 1,5 is filled up to two
    // decimals.
    renderPhoneSearch({phoneRecord(QStringLiteral("5"), QStringLiteral("0,125")),
                          phoneRecord(QStringLiteral("6"), QStringLiteral("1,5"))},
        services);
    EXPECT_EQ(rowTexts(grid(), 0), (QStringList{"5", "Deutschland - 0049", "0,12 €"}));
    EXPECT_EQ(rowTexts(grid(), 1), (QStringList{"6", "Deutschland - 0049", "1,50 €"}));
    EXPECT_EQ(grid().list().currentRow(), -1);
}

TEST_F(SearchRenderersTest, StoppingRenderersEndAtTheFirstFailureKeepingTheRowsWritten)
{
    struct Case {
        const char* what;
        void (*render)(const QStringList&, RenderServices&);
        QStringList records;
        QStringList firstRow;
        int failedRow;
        // Cells written before the failure stay. A bad ID fails first and leaves the row empty; a
        // bad price fails after ID and destination are in place.
        QStringList failedRowTexts;
    };
    const Case cases[] = {
        {"employee id", renderEmployeeSearch,
            {userRecord("1", "Berg", "Anna"), userRecord("zwei", "Berg", "Bert"), userRecord("3", "Berg", "Carl")},
            {"1", "Berg", "Anna"}, 1, {"", "", ""}},
        {"computer id", renderComputerSearch,
            {RecordString::join({"4", "PC04", "P4", "", "", ""}), RecordString::join({"", "PC05", "P4", "", "", ""})},
            {"4", "PC04", "P4"}, 1, {"", "", ""}},
        {"price", renderPhoneSearch, {phoneRecord("5", "0,1"), phoneRecord("6", "teuer")},
            {"5", "Deutschland - 0049", "0,10 €"}, 1, {"6", "Deutschland - 0049", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is queued first because the error message asks for it during the render.
        prompter.answer(Answer::Ok);
        c.render(c.records, services);
        EXPECT_EQ(prompter.lastQuestion().text,
            QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."));
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
        EXPECT_EQ(rowTexts(grid(), 0), c.firstRow);
        EXPECT_EQ(rowTexts(grid(), c.failedRow), c.failedRowTexts);
        // The current cell is where the failure happened, not the title row.
        EXPECT_EQ(grid().list().currentRow(), c.failedRow);
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
