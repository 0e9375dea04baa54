/*
 * Tests the list window widget by itself, with neither counter nor database. A ListWindows
 * registry supplies the window state by form name, frmListWindow shows it, and extendPeopleWindow
 * adds what the form of that name needs. Changes made to the state afterwards have to reach the
 * widget's actions and its table model.
 */
#include "TestApp.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/GridWidth.h"
#include "admin/windows/PeopleWindows.h"
#include "admin/windows/frmListWindow.h"

#include <QAction>
#include <QTableView>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(PeopleWindows, TheLogWindowOffersTheCallReportOnlyWithTheCallLogAndMarksCallRows)
{
    test::testApp();
    ListWindows windows;
    ListWindow& log = windows.window(QStringLiteral("frmGeneralLog"));
    frmListWindow widget(log);
    extendPeopleWindow(widget, log);

    auto* report = widget.findChild<QAction*>(QStringLiteral("mnuCreateReport"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_TRUE(report->isVisible());
    // The switch is set on the window state, not on the action. Off has to both hide and disable
    // the action, since a shortcut could otherwise still trigger it.
    log.setSwitch(QStringLiteral("mnuCreateReport"), false);
    EXPECT_FALSE(report->isVisible());
    EXPECT_FALSE(report->isEnabled());
    log.setSwitch(QStringLiteral("mnuCreateReport"), true);
    EXPECT_TRUE(report->isVisible());

    log.list().setColumns({{QStringLiteral("ID"), 1000}, {QStringLiteral("ComputerName"), 1700}});
    // The text encodes its own place, row times 10 plus column, so cell (1, 1) reads "11". Icon 0
    // is given to the first cell alone; -1 means no picture.
    log.list().setSource([](int row, int column) {
        Cell c;
        c.text = QString::number(row * 10 + column);
        c.icon = column == 0 && row == 0 ? 0 : -1;
        return c;
    });
    log.list().setWrittenRows(2);
    QAbstractItemModel* model = widget.list()->model();
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QStringLiteral("11"));
}

TEST(PeopleWindows, AListOnTheScreenReportsItsWidthInTwips)
{
    test::testApp();
    ListWindows windows;
    ListWindow& grid = windows.window(QStringLiteral("frmEmployees"));
    frmListWindow widget(grid);
    extendPeopleWindow(widget, grid);
    EXPECT_EQ(currentWidthTwips(grid, 12000), 12000); // not on the screen yet: the design width

    widget.resize(800, 300);
    widget.show();
    test::settle();
    const int pixels = widget.list()->viewport()->width();
    // A twip is 1/1440 inch, so a viewport of 400 pixels at 96 dpi gives 400 * 1440 / 96 = 6000.
    // Multiplying before dividing keeps the integer division from losing the fraction early.
    EXPECT_EQ(currentWidthTwips(grid, 12000), pixels * 1440 / widget.list()->logicalDpiX());
    EXPECT_NE(windows.find(QStringLiteral("frmGeneralLog")), &grid);
    // The report action belongs to the log window; the same extension call on the employees list
    // must not add it.
    EXPECT_EQ(widget.findChild<QAction*>(QStringLiteral("mnuCreateReport")), nullptr);
}

} // namespace
} // namespace cafe::admin
