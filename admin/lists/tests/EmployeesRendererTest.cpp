/*
 * Tests the employee list and the work time log, both filled from record strings joined by
 * RecordString. Where widths are checked, the grid's width is reported before the render, since
 * the columns are computed from it. Both lists step the progress after each row and lay out all
 * their rows beforehand, so a cancelled fill leaves empty rows at the end. They treat bad input
 * differently: an unreadable ID costs the employee list one cell, while an unreadable time ends
 * the log.
 */
#include "PeopleFixture.h"

#include "admin/lists/EmployeesRenderer.h"
#include "admin/lists/GridWidth.h"
#include "common/RecordString.h"

namespace cafe::admin {
namespace {

// The record has fifteen fields and the list shows the first thirteen; the last two, an empty one
// and the level, must not appear in any cell.
QString employee(const QString& id, const QString& lastName, const QString& level = QStringLiteral("4"),
    const QString& birth = QStringLiteral("03.02.1970"))
{
    return RecordString::join({id, lastName, QStringLiteral("Max"), birth, QStringLiteral("männlich"),
        QStringLiteral("Hauptstr. 1"), QStringLiteral("10115"), QStringLiteral("Berlin"), QStringLiteral("Deutschland"),
        QStringLiteral("030"), QStringLiteral("0171"), QStringLiteral("m@cafe.de"), QString(), QString(), level});
}

QStringList employees(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << employee(QString::number(i), QStringLiteral("Muster%1").arg(i));
    return list;
}

QString logEntry(const QString& lastName, const QString& start, const QString& end)
{
    return RecordString::join({lastName, QStringLiteral("Max"), start, end});
}

class EmployeesRendererTest : public test::PeopleFixture {};

TEST_F(EmployeesRendererTest, OneRecordGivesTheFoundEmployeeWithoutPasswordOrLevel)
{
    ListWindow& w = openWindow(QStringLiteral("frmEmployees"), QStringLiteral("Gefundene Mitarbeiter"));
    reportWidthTwips(w, 12000);
    // The ID is read as a number, which turns "0042" into "42". The empty birth date must stay an
    // empty cell and not stop the row.
    renderEmployees({employee(QStringLiteral("0042"), QStringLiteral("Muster"), QStringLiteral("16"),
                        QString())},
        services);

    EXPECT_EQ(w.caption(), QStringLiteral("Gefundene Mitarbeiter [1]"));
    EXPECT_EQ(w.list().currentRow(), -1); // row 0, column 0: the title row
    EXPECT_TRUE(w.isShown());
    EXPECT_EQ(titles(w), (QStringList{"ID", "Nachname", "Vorname", "Geb. Datum", "Geschlecht", "Strasse", "PLZ",
                             "Stadt", "Staat", "Telefon", "Mobil", "Email", "Homepage"}));
    ASSERT_EQ(w.list().rowCount(), 1);
    EXPECT_EQ(rowTexts(w, 0), (QStringList{"42", "Muster", "Max", "", "männlich", "Hauptstr. 1", "10115", "Berlin",
                                  "Deutschland", "030", "0171", "m@cafe.de", ""}));
    EXPECT_EQ(progress.maximum(), 2);
    EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige: Muster"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(panels.panelText(3).startsWith(QStringLiteral("Sie sehen jetzt"))); // no status text of its own
    EXPECT_EQ(w.lblMessage(), QString());
    prompter.expectEmpty();
}

TEST_F(EmployeesRendererTest, EveryVisibleColumnGetsATwelfthRoundedHalfToEven)
{
    struct Case {
        int grid;
        int column;
    };
    // The hidden ID column leaves twelve to share the width: 12006 / 12 = 1000.5 goes to the even
    // 1000, 12018 / 12 = 1001.5 to the even 1002, and 12030 / 12 = 1002.5 also to 1002. 12031 / 12
    // is just above the half and gives 1003.
    for (const Case& c : {Case{12000, 1000}, Case{12006, 1000}, Case{12018, 1002}, Case{12030, 1002}, Case{12031, 1003}}) {
        SCOPED_TRACE(c.grid);
        ListWindow& w = openWindow(QStringLiteral("frmEmployees"), QStringLiteral("Alle Mitarbeiter"));
        reportWidthTwips(w, c.grid);
        renderEmployees(employees(2), services);
        QList<int> expected(13, c.column);
        expected[0] = 0;
        EXPECT_EQ(widths(w), expected);
    }
}

TEST_F(EmployeesRendererTest, ProgressAfterEveryRowAndCancelAfterRowThreeOfTen)
{
    ListWindow& w = openWindow(QStringLiteral("frmEmployees"), QStringLiteral("Alle Mitarbeiter"));
    // The cancel is set in the event run after row 2, too late to hold back row 3.
    onEvents = [this] {
        if (progress.value() == 2)
            progress.setCancel(true);
    };
    renderEmployees(employees(10), services);

    // No events before the loop: one step per row until the cancel is read after row 3.
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 2}));
    // Unlike the accounts list, the grid keeps all ten rows: indexes 0 to 2 are filled, 3 to 9
    // stay empty.
    ASSERT_EQ(w.list().rowCount(), 10);
    EXPECT_EQ(w.list().cell(2, 1).text, QStringLiteral("Muster3"));
    EXPECT_EQ(w.list().cell(3, 1).text, QString());
    EXPECT_EQ(w.list().cell(9, 0).text, QString());
    EXPECT_EQ(w.caption(), QStringLiteral("Alle Mitarbeiter [10]"));
    EXPECT_TRUE(w.isShown());
}

TEST_F(EmployeesRendererTest, AnIdThatDoesNotConvertLeavesOnlyItsOwnCellEmpty)
{
    ListWindow& w = openWindow(QStringLiteral("frmEmployees"), QStringLiteral("Alle Mitarbeiter"));
    // "x" is no number, but the row is still written from its name on and the render goes on
    // without a message.
    renderEmployees({employee(QStringLiteral("7"), QStringLiteral("Erster")),
                        employee(QStringLiteral("x"), QStringLiteral("Zweiter"))},
        services);
    EXPECT_EQ(w.list().cell(0, 0).text, QStringLiteral("7"));
    EXPECT_EQ(w.list().cell(1, 0).text, QString());
    EXPECT_EQ(w.list().cell(1, 1).text, QStringLiteral("Zweiter"));
}

TEST(EmployeeLogHours, WholeSecondsToHundredthsOfAnHourTiesToEven)
{
    // The expected hours use a decimal comma, so the test sets the German locale and does not
    // depend on the machine's.
    cafe::test::LocaleGuard locale{"de_DE"};
    struct Case {
        const char* start;
        const char* end;
        const char* hours;
    };
    // A hundredth of an hour is 36 seconds: 30 seconds are 0.83 hundredths and round to 0,01,
    // while 18, 54 and 90 seconds are exact halves. Trailing zeros are dropped ("8,5", "8"), an
    // end before the start gives negative hours, and a shift over midnight counts through: 22:00
    // to 06:15 is 8,25.
    const Case cases[] = {
        {"13.05.2004 08:00:00", "13.05.2004 16:30:00", "8,5"},
        {"13.05.2004 08:00:00", "13.05.2004 16:00:00", "8"},
        {"13.05.2004 08:00:00", "13.05.2004 08:00:10", "0"},
        {"13.05.2004 08:00:00", "13.05.2004 08:00:18", "0"},    // exactly half a hundredth: to the even 0
        {"13.05.2004 08:00:00", "13.05.2004 08:00:30", "0,01"},
        {"13.05.2004 08:00:00", "13.05.2004 08:00:54", "0,02"}, // one and a half hundredths: to the even 2
        {"13.05.2004 08:00:00", "13.05.2004 08:01:30", "0,02"}, // 2.5 hundredths: to the even 2
        {"13.05.2004 16:30:00", "13.05.2004 08:00:00", "-8,5"},
        {"12.05.2004 22:00:00", "13.05.2004 06:15:00", "8,25"},
        {"13.05.2004 08:00:00", "", "N/A"},
        {"", "13.05.2004 08:00:00", "N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        const auto hours = employeeLogHours(QString::fromUtf8(c.start), QString::fromUtf8(c.end));
        // A missing start or end is still a result, the text "N/A". Only text that is no date
        // gives nullopt, and the assertion keeps the line below from reading an empty optional.
        ASSERT_TRUE(hours.has_value());
        EXPECT_EQ(*hours, QString::fromUtf8(c.hours));
    }
    // Either side alone is enough to refuse the entry.
    EXPECT_FALSE(employeeLogHours(QStringLiteral("xx"), QStringLiteral("13.05.2004 08:00:00")).has_value());
    EXPECT_FALSE(employeeLogHours(QStringLiteral("13.05.2004 08:00:00"), QStringLiteral("gestern")).has_value());
}

TEST_F(EmployeesRendererTest, TheWorkTimeLogShowsItsFiveColumnsModally)
{
    ListWindow& w = windows.window(QStringLiteral("frmEmployeeLog"));
    w.setAction(QStringLiteral("ReadEmployeeLog"));
    w.setCaption(QStringLiteral("Log für alle Mitarbeiter"));
    reportWidthTwips(w, 9300);
    renderEmployeeLog({logEntry(QStringLiteral("Muster"), QStringLiteral("13.05.2004 08:00:00"),
                           QStringLiteral("13.05.2004 16:30:00")),
                          logEntry(QStringLiteral("Muster"), QStringLiteral("13.05.2004 08:00:00"), QString())},
        services);

    EXPECT_EQ(titles(w), (QStringList{"Nachname", "Vorname", "Start", "Ende", "Stunden"}));
    // The log has no hidden column, so all five share the width: (9300 - 300) / 5 = 1800.
    EXPECT_EQ(widths(w), QList<int>(5, 1800));
    EXPECT_EQ(rowTexts(w, 0),
        (QStringList{"Muster", "Max", "13.05.2004 08:00:00", "13.05.2004 16:30:00", "8,5"}));
    // An entry without an end is a normal row: the end stays blank and the hours read "N/A".
    EXPECT_EQ(rowTexts(w, 1), (QStringList{"Muster", "Max", "13.05.2004 08:00:00", "", "N/A"}));
    EXPECT_EQ(w.caption(), QStringLiteral("Log für alle Mitarbeiter [2]"));
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 2}));
    prompter.expectEmpty();
}

TEST_F(EmployeesRendererTest, TheWorkTimeLogWidthsAreTheGridLessThreeHundredOverFive)
{
    // Each width divides evenly once the 300 are taken off, such as 9310 - 300 = 9010 and 9010 / 5
    // = 1802, so these cases fix the deduction and the divisor, not a rounding rule.
    for (const auto& [grid, column] : {std::pair{9300, 1800}, std::pair{9310, 1802}, std::pair{9305, 1801},
             std::pair{9325, 1805}, std::pair{9315, 1803}}) {
        SCOPED_TRACE(grid);
        ListWindow& w = windows.window(QStringLiteral("frmEmployeeLog"));
        reportWidthTwips(w, grid);
        renderEmployeeLog({logEntry(QStringLiteral("A"), QString(), QString())}, services);
        EXPECT_EQ(widths(w), QList<int>(5, column));
    }
}

TEST_F(EmployeesRendererTest, AStartThatIsNoDateStopsTheWorkTimeLog)
{
    ListWindow& w = windows.window(QStringLiteral("frmEmployeeLog"));
    w.setCaption(QStringLiteral("Log für ausgewählten Mitarbeiter"));
    QStringList entries;
    // Only the third entry has a start that is no date; the two before it last one hour each.
    for (int i = 1; i <= 5; ++i)
        entries << logEntry(QStringLiteral("M%1").arg(i), i == 3 ? QStringLiteral("xx") : QStringLiteral("13.05.2004 08:00:00"),
            QStringLiteral("13.05.2004 09:00:00"));
    prompter.answer(Answer::Ok);
    renderEmployeeLog(entries, services);

    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(w.list().cell(0, 4).text, QStringLiteral("1"));
    EXPECT_EQ(w.list().cell(1, 0).text, QStringLiteral("M2"));
    // Even the name of the third entry is missing, so the hours are worked out before any cell of
    // the row is written. Rows 1 and 2 stay.
    EXPECT_EQ(w.list().cell(2, 0).text, QString());
    // The failure ends the render before its closing steps: the caption gets no "[5]" and the
    // window is not shown.
    EXPECT_EQ(w.caption(), QStringLiteral("Log für ausgewählten Mitarbeiter"));
    EXPECT_FALSE(w.isShown());
}

TEST_F(EmployeesRendererTest, CancelInTheWorkTimeLogAfterRowTwoOfFive)
{
    ListWindow& w = windows.window(QStringLiteral("frmEmployeeLog"));
    w.setCaption(QStringLiteral("Log für alle Mitarbeiter"));
    // The cancel is set in the first event run, after row 1, and is read after row 2, so two rows
    // are written.
    onEvents = [this] { progress.setCancel(true); };
    QStringList entries;
    for (int i = 1; i <= 5; ++i)
        entries << logEntry(QStringLiteral("M%1").arg(i), QString(), QString());
    renderEmployeeLog(entries, services);
    EXPECT_EQ(w.list().rowCount(), 5);
    EXPECT_EQ(w.list().cell(1, 0).text, QStringLiteral("M2"));
    EXPECT_EQ(w.list().cell(2, 0).text, QString());
    // A cancelled log still gets its full count and is shown, unlike one that failed.
    EXPECT_EQ(w.caption(), QStringLiteral("Log für alle Mitarbeiter [5]"));
    EXPECT_TRUE(w.isShown());
}

} // namespace
} // namespace cafe::admin
