/*
 * Checks that windows and columns of the counter fit the room they have. The first two tests call
 * the placement and the column measuring directly with fixed numbers and need no main window. The
 * last one opens the computer log in a small main window on a seeded database and checks both
 * effects together: the sub-window lies inside the area and its date column is wide enough.
 */
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/ValueColumnFit.h"
#include "admin/windows/WorkArea.h"
#include "admin/windows/frmMain.h"
#include "common/Regional.h"
#include "CounterDatabase.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(WorkAreaTest, AChildWindowIsMovedAndIfNeedBeShrunkIntoTheArea)
{
    const QSize area(800, 500);
    const struct {
        QRect frame;
        QRect placed;
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},   // inside: unchanged
        {{700, 20, 300, 200}, {500, 20, 300, 200}},  // past the right edge: moved left
        {{-50, 450, 300, 200}, {0, 300, 300, 200}},  // past the left and the bottom edge
        {{100, 100, 900, 420}, {0, 80, 800, 420}},   // wider than the area: as wide as it
        {{30, 30, 1000, 900}, {0, 0, 800, 500}},     // larger both ways
    };
    // Size is cut first, then position. {700, 20, 300, 200} ends at 1000, 200 past the edge, so x
    // becomes 800 - 300 = 500. {100, 100, 900, 420} is cut to 800 wide, which leaves only x = 0,
    // and its y becomes 500 - 420 = 80.
    for (const auto& c : cases)
        EXPECT_EQ(insideWorkArea(c.frame, area), c.placed);
    // A default QSize is invalid (-1 by -1); with no area known the frame comes back as it was.
    EXPECT_EQ(insideWorkArea(QRect(5, 5, 10, 10), QSize()), QRect(5, 5, 10, 10));
}

TEST(ValueColumnFitTest, DatesTimesAndAmountsSetAColumnsLeastWidthOtherTextDoesNot)
{
    // Font metrics need a running GUI application, so this comes before the first QFont.
    test::testApp();
    cafe::test::LocaleGuard locale{"de_DE"};
    const QString longest = Regional::dateText(QDateTime(QDate(2026, 3, 14), QTime(14, 5, 9)));
    QStandardItemModel model(3, 4);
    const QStringList rows[] = {
        {longest, Regional::currencyText(12.5), QStringLiteral("Anna"), QStringLiteral("14:05:09")},
        {Regional::dateOnlyText(QDate(2026, 3, 1)), Regional::currencyText(-1234.5), QStringLiteral("Ben"), QString()},
        {QString(), Regional::currencyText(0), Regional::currencyText(3), QStringLiteral("09:00:00")},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(rows[r].at(c)));
    const QFontMetrics metrics(QFont{});
    ValueColumnFit fit;
    fit.reset(4);
    // Both row bounds are inclusive: rows 0 and 1 are measured here, and the wider -1234.5 in row
    // 1 counts. The 6 is added to the widest text.
    fit.takeRows(model, 0, 1, metrics, 6);
    EXPECT_EQ(fit.minimumWidth(0), metrics.horizontalAdvance(longest) + 6);
    EXPECT_EQ(fit.minimumWidth(1), metrics.horizontalAdvance(Regional::currencyText(-1234.5)) + 6);
    EXPECT_EQ(fit.minimumWidth(2), 0); // names: the column keeps its given width
    // Rows written later count as they come.
    fit.takeRows(model, 2, 2, metrics, 6);
    // Row 2 puts an amount under two names; that single value does not turn column 2 into a value
    // column.
    EXPECT_EQ(fit.minimumWidth(2), 0);
    EXPECT_EQ(fit.minimumWidth(3), metrics.horizontalAdvance(QStringLiteral("14:05:09")) + 6);
    // A column beyond the four given to reset yields 0.
    EXPECT_EQ(fit.minimumWidth(7), 0);
}

class WorkAreaWindowsTest : public test::CounterDatabaseTest {};

// The computer log in a small main window: inside the work area, its dates whole.
TEST_F(WorkAreaWindowsTest, TheComputerLogOpensInsideTheWorkAreaWithWholeDates)
{
    // The rows go in by dependency: the account refers to user 1, the log entry to account 1 and
    // computer 1.
    Database db = Database::open(path);
    db.exec(QStringLiteral("INSERT INTO Tbl_Users (LastName, FirstName) VALUES ('Muster', 'Max')"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Accounts (UserID, UserName, AccountType, AccountAmount) VALUES (1, 'max', 'FLAT', 5)"));
    db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC1', ?)"), {true});
    const QDateTime in(QDate(2026, 3, 14), QTime(14, 5, 9));
    db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) VALUES (1, 1, ?, ?)"),
        {in, in.addSecs(3600)});

    CounterMain counter(prompter, data, clock);
    counter.start();
    // The size is set before the log opens, because the placement is measured against the area at
    // that moment.
    counter.window().resize(640, 480);
    counter.window().show();
    counter.general().showComputerLog();
    QMdiArea* area = counter.window().mdiArea();
    ASSERT_EQ(area->subWindowList().size(), 1);
    const QMdiSubWindow* sub = area->subWindowList().first();
    // Sub-window geometry is relative to the viewport of the area, so the rectangle starts at its
    // origin.
    EXPECT_TRUE(QRect(QPoint(), area->viewport()->size()).contains(sub->geometry()));

    auto* list = sub->findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(list, nullptr);
    const int dateColumn = 5;
    // Pins the index, so that the width check below cannot silently measure another column.
    ASSERT_EQ(list->model()->headerData(dateColumn, Qt::Horizontal).toString(), QStringLiteral("DateLoggedIn"));
    EXPECT_GE(list->columnWidth(dateColumn), list->fontMetrics().horizontalAdvance(Regional::dateText(in)));
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
