/*
 * Checks the sum over the hours column of the employee log: first the text built from a plain list
 * of hours, then the same sum started from a selection in the list. Both compare with the message
 * that result() builds. The German locale is set first in each test, as the hours are written and
 * expected with a decimal comma.
 */
#include "admin/core/ListWindow.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/staff/EmployeeLogWindow.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The hours come in already formatted, so a test states the exact text, as in 4,25, and not a
// number that would be formatted again.
QString result(const char* hours, int entries, int unavailable)
{
    return QStringLiteral("Ergebnis:                      \r\n\r\nStunden:\t\t\t%1\r\nEinträge:\t\t\t%2\r\n"
                          "Nicht verfügbar:\t\t%3")
        .arg(QString::fromUtf8(hours))
        .arg(entries)
        .arg(unavailable);
}

TEST(EmployeeLogWindow, TheSumCountsOpenEntriesAsUnavailableAndRefusesWhatIsNoNumber)
{
    cafe::test::LocaleGuard locale{"de_DE"};
    struct Case {
        QStringList hours;
        std::optional<QString> text;
    };
    // 1,5 + 2,25 + 0,5 gives 4,25 from three entries. An N/A adds nothing to the sum and counts
    // only as unavailable, while one text that is no number leaves no result at all.
    const QList<Case> cases{
        {{"1,5", "2,25", "0,5"}, result("4,25", 3, 0)},
        {{"1,5", "N/A"}, result("1,5", 1, 1)},
        {{"N/A"}, result("0", 0, 1)},
        {{}, result("0", 0, 0)},
        {QStringList(100, QStringLiteral("0,01")), result("1", 100, 0)}, // no binary remainder
        {{"1,5", "x"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmployeeLogWindow::sumText(c.hours), c.text) << c.hours.join(QLatin1Char(' ')).toStdString();
}

TEST(EmployeeLogWindow, AnUpwardSelectionSumsTheSameRowsAsADownwardOne)
{
    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ScriptedPrompter prompter;
    test::RecordingPanels panels;
    ListWindows windows;
    ListWindow& window = windows.window(QStringLiteral("frmEmployeeLog"));
    const QStringList hours{"1,5", "2,25", "0,5", "N/A"};
    window.list().setColumns(QList<ListColumn>(5, ListColumn{QStringLiteral("c"), 100}));
    // Only column 4 carries hours; the other columns are empty, so a sum over a wrong column could
    // not give 4,25.
    window.list().setSource([hours](int row, int column) { return Cell{column == 4 ? hours.value(row) : QString()}; });
    window.list().setWrittenRows(4);
    modDataAccess data{prompter};
    test::RecordedOperations operations(prompter, data, panels);
    EmployeeLogWindow log(window, prompter, panels, operations.operations);
    // Both pairs cover the rows 0 to 2. Row 3 with its N/A stays outside, so the message must name
    // three entries and none unavailable.
    for (const auto& [current, end] : {std::pair{0, 2}, std::pair{2, 0}}) {
        window.list().setSelection(current, end);
        prompter.answer(Answer::Ok);
        log.cmdSum_Click();
        EXPECT_EQ(prompter.lastQuestion().text, result("4,25", 3, 0));
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
