/*
 * Tests renderGeneralLog, which fills the one log window with either the computer log or the call
 * log. Two builders make tables of n rows; a test passes one with its view and the inherited
 * services, then reads back the window, the progress steps or the prompter's last question. The
 * render takes the rows out of the table it is given, so a test that needs the row count reads it
 * first, and each further render needs a newly built or copied table. The answer to a message is
 * queued before the render that asks. The last test goes through modGeneral to the dialog of the
 * call report.
 */
#include "PeopleFixture.h"

#include "admin/lists/GeneralLogRenderer.h"
#include "common/TextBuilder.h"

#include <QAbstractItemModelTester>

namespace cafe::admin {
namespace {

const QString logForm = QStringLiteral("frmGeneralLog");

// The computer name ends in the last digit of i, so row 12 reads PC02 and names repeat from row 11
// on. Row 1 alone has no logout time, which gives the tests a login that is still open.
ResultTable computerLog(int n)
{
    ResultTable t({QStringLiteral("ID"), QStringLiteral("ComputerName"), QStringLiteral("UserName"),
        QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("DateLoggedIn"),
        QStringLiteral("DateLoggedOut")});
    for (int i = 1; i <= n; ++i)
        t.appendRow({i, QStringLiteral("PC0%1").arg(i % 10), QStringLiteral("gast%1").arg(i), QStringLiteral("Muster"),
            QStringLiteral("Max"), QDateTime(QDate(2004, 5, 12), QTime(10, 0)),
            i == 1 ? QVariant() : QVariant(QDateTime(QDate(2004, 5, 12), QTime(11, 30)))});
    return t;
}

// With n = 0 the table keeps its columns but has no rows, as the test of the empty log needs.
ResultTable callLog(int n)
{
    ResultTable t({QStringLiteral("ID"), QStringLiteral("AccountID"), QStringLiteral("PhoneNumber"),
        QStringLiteral("Duration"), QStringLiteral("Price"), QStringLiteral("DateCalled")});
    for (int i = 1; i <= n; ++i)
        t.appendRow({i, 7, QStringLiteral("0049301234"), 65, 0.25, QDateTime(QDate(2004, 5, 12), QTime(10, 0))});
    return t;
}

class GeneralLogRendererTest : public test::PeopleFixture {};

TEST_F(GeneralLogRendererTest, TheComputerLogGetsItsSevenFieldsAsColumns)
{
    ResultTable rs = computerLog(2);
    renderGeneralLog(rs, computerLogView(), services);

    ListWindow& w = windows.window(logForm);
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(titles(w), (QStringList{"ID", "ComputerName", "UserName", "LastName", "FirstName", "DateLoggedIn",
                             "DateLoggedOut"}));
    EXPECT_EQ(widths(w), (QList<int>{1000, 1700, 1700, 1700, 1700, 1700, 1700}));
    // A login that has not ended shows an empty DateLoggedOut.
    EXPECT_EQ(rowTexts(w, 0), (QStringList{"1", "PC01", "gast1", "Muster", "Max", "12.05.2004 10:00:00", ""}));
    EXPECT_EQ(w.list().cell(1, 6).text, QStringLiteral("12.05.2004 11:30:00"));
    // -1 stands for no picture; the call log has picture 0 in its first column.
    EXPECT_EQ(w.list().cell(0, 0).icon, -1);
    EXPECT_EQ(w.caption(),
        QStringLiteral("Computerbenutzungsprotokoll [2] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_EQ(w.lblMessage(), w.caption());
    EXPECT_EQ(panels.panelText(3), QStringLiteral("Sie sehen jetzt das Computerbenutzungsprotokoll ihres Cafes."));
    EXPECT_EQ(w.getContext(), QStringLiteral("ComputerProtokoll"));
    EXPECT_FALSE(w.isSwitchedOn(QStringLiteral("mnuCreateReport")));
    EXPECT_TRUE(w.isShown());
    EXPECT_FALSE(w.isDisplayBlocked());
    EXPECT_EQ(w.list().currentRow(), -1);
    prompter.expectEmpty();
}

TEST_F(GeneralLogRendererTest, SwitchingFromTheCallLogReplacesColumnsAndPictures)
{
    ResultTable calls = callLog(3);
    renderGeneralLog(calls, callLogView(), services);
    ListWindow& w = windows.window(logForm);
    // Attached after the first render, so that it watches the model change from six columns to
    // seven. In this mode it reports inconsistent model signals as Qt warnings instead of aborting
    // the run.
    QAbstractItemModelTester tester(&w.list(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(titles(w), (QStringList{"ID", "AccountID", "PhoneNumber", "Duration", "Price", "DateCalled"}));
    EXPECT_EQ(w.list().cell(2, 0).icon, 0); // the telephone receiver, beside the first cell only
    EXPECT_EQ(w.list().cell(2, 1).icon, -1);
    EXPECT_EQ(w.list().cell(0, 4).text, QStringLiteral("0,25"));
    EXPECT_EQ(w.caption(), QStringLiteral("Anrufsprotokoll [3] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_EQ(panels.panelText(3), QStringLiteral("Sie sehen jetzt das Anrufsprotokoll ihres Cafes."));
    EXPECT_EQ(w.getContext(), QStringLiteral("AnrufProtokoll"));
    EXPECT_TRUE(w.isSwitchedOn(QStringLiteral("mnuCreateReport")));

    ResultTable computers = computerLog(1);
    renderGeneralLog(computers, computerLogView(), services);
    // The addresses are compared because the second view has to reuse the loaded window; w would
    // otherwise refer to the wrong one in the checks that follow.
    EXPECT_EQ(&windows.window(logForm), &w);
    EXPECT_EQ(w.list().columnCount(), 7);
    EXPECT_EQ(w.list().rowCount(), 1);
    EXPECT_EQ(w.list().cell(0, 0).icon, -1);
    EXPECT_FALSE(w.isSwitchedOn(QStringLiteral("mnuCreateReport")));

    // Back to the call log in the same window: the report entry is offered again.
    ResultTable again = callLog(1);
    renderGeneralLog(again, callLogView(), services);
    EXPECT_TRUE(w.isSwitchedOn(QStringLiteral("mnuCreateReport")));
}

TEST_F(GeneralLogRendererTest, ProgressStepsWithItsFixedText)
{
    struct Case {
        int rows;
        std::vector<int> steps;
    };
    // A step falls on row 1 and then on every 101st row after it: 204 rows give 1, 102 and 203,
    // and the next would be due at 304. With 102 rows the second step falls on the last row.
    for (const Case& c : {Case{1, {1}}, Case{102, {1, 102}}, Case{204, {1, 102, 203}}}) {
        SCOPED_TRACE(c.rows);
        progressAtEvents.clear();
        ResultTable rs = computerLog(c.rows);
        renderGeneralLog(rs, computerLogView(), services);
        ASSERT_FALSE(progressAtEvents.empty());
        // The first recorded value comes from an event pass before the step of row 1, so the
        // comparison starts at the second entry. The assertion above is a fatal one because
        // begin() + 1 needs at least one entry.
        EXPECT_EQ(std::vector<int>(progressAtEvents.begin() + 1, progressAtEvents.end()), c.steps);
        EXPECT_EQ(progress.lblRender(), QStringLiteral("Anzeige wird erstellt"));
        EXPECT_EQ(progress.maximum(), c.rows + 1);
    }
}

TEST_F(GeneralLogRendererTest, AnEmptyLogClosesTheOpenWindow)
{
    ResultTable rs = callLog(2);
    renderGeneralLog(rs, callLogView(), services);
    ASSERT_TRUE(windows.isLoaded(logForm));

    prompter.answer(Answer::Ok);
    // The table has the call log's columns but is rendered with the computer log's view: without
    // rows the message is the same for both logs.
    ResultTable none = callLog(0);
    renderGeneralLog(none, computerLogView(), services);
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Logdaten zum anzeigen."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    // Ask isLoaded here, not window(): window() would load the form again, which is what the last
    // check makes use of.
    EXPECT_FALSE(windows.isLoaded(logForm));
    EXPECT_FALSE(progress.isVisible());

    // The next view loads a fresh window with the report entry of its design.
    EXPECT_TRUE(windows.window(logForm).isSwitchedOn(QStringLiteral("mnuCreateReport")));
}

// A writer of every cell (the export) gets the texts the list shows, for each kind of value of both logs, the ID
// first wherever the recordset carries it.
TEST_F(GeneralLogRendererTest, AWriterOfEveryCellGetsTheTextsShown)
{
    const auto id = [](qint64 n) { return QVariant::fromValue(n); };
    struct Case {
        ResultTable log;
        QString view;
        QList<QStringList> rows; // the texts shown; none: those of the log's own test
    };
    // The third table has its ID in the last column. The list shows that ID in column 0 in place
    // of the AccountID, so the first row reads 31, not 7. In the second row the missing account
    // does not matter, since -32 is shown there, and the missing price gives an empty text.
    const QList<Case> cases{
        {computerLog(2), computerLogView(), {}},
        {callLog(2), callLogView(), {}},
        {ResultTable({QStringLiteral("AccountID"), QStringLiteral("Price"), QStringLiteral("ID")},
             {{id(7), 0.25, id(31)}, {QVariant(), QVariant(), id(-32)}}),
            callLogView(), {{"31", "0,25", "31"}, {"-32", "", "-32"}}},
    };
    // Each case is copied because the cases are const and the render empties its table. For the
    // same reason the row count is read before the render.
    for (Case c : cases) {
        const int count = c.log.rowCount();
        renderGeneralLog(c.log, c.view, services);
        const ListModel& list = windows.window(logForm).list();
        ASSERT_EQ(list.writtenRows(), count);
        for (int row = 0; row < count; ++row) {
            if (!c.rows.isEmpty()) {
                EXPECT_EQ(rowTexts(windows.window(logForm), row), c.rows.at(row));
            }
            for (int column = 0; column < list.columnCount(); ++column) {
                TextBuilder written;
                list.appendText(row, column, written);
                EXPECT_EQ(written.toString(), list.cell(row, column).text) << c.view.toStdString() << " " << row
                                                                           << " " << column;
            }
        }
    }
}

TEST_F(GeneralLogRendererTest, CancelKeepsTheRowsWrittenAndCountsAll)
{
    // The cancel is set during the step of row 1 but read only at the next step, at row 102. That
    // row is already written by then, so 102 of the 400 rows remain, while the caption still gives
    // the full 400.
    onEvents = [this] {
        if (progress.value() == 1)
            progress.setCancel(true);
    };
    ResultTable rs = computerLog(400);
    renderGeneralLog(rs, computerLogView(), services);
    ListWindow& w = windows.window(logForm);
    EXPECT_EQ(w.list().rowCount(), 102);
    EXPECT_TRUE(w.caption().startsWith(QStringLiteral("Computerbenutzungsprotokoll [400]")));
    EXPECT_TRUE(w.isShown());
}

} // namespace
} // namespace cafe::admin

#include "admin/core/modGeneral.h"
#include "admin/lists/ListRenderers.h"

namespace cafe::admin {
namespace {

// The unnamed namespace is the same one as above, being in the same translation unit, so the
// fixture class is still known here. No dialog is opened: the callback in the command services
// only notes the form name it is asked to show.
TEST_F(GeneralLogRendererTest, TheCallReportOpensItsDialog)
{
    QStringList shown;
    ListRenderers renderers(services);
    modDataAccess data(prompter);
    CommandServices commands{prompter, data, renderers, windows, progress, {},
        [&](const QString& form) { shown << form; }};
    modGeneral general(commands);
    showIpCallReport(general);
    EXPECT_EQ(shown, QStringList{"frmIpCallReport"});
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
