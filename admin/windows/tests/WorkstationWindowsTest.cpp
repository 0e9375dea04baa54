/*
 * Opens the workstation lists and the dialog of report programs in the counter's window and checks
 * what the Qt widgets really show: titles, pictures, hidden columns, widths and formatted prices.
 * Each test starts a CounterMain on the seeded database, opens a list through general(), finds its
 * sub-window by form name and reads the table view "List" inside it. Expected widths are worked
 * out with the helpers gridWidthTwips, sharedWidth and twipsToPixels, after pending layout events
 * have run. The report dialog is modal, so it is inspected by a handler armed before the command
 * that opens it.
 */
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/Pictures.h"
#include "admin/windows/WorkstationWindows.h"
#include "admin/windows/frmMain.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "CounterDatabase.h"

#include <QHeaderView>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport/ModalWatch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cafe::admin {
namespace {

// A cafe database with two computers (one switched off), prefixes, pages, programs and report programs, and
// the counter logged in on it.
class WorkstationWindowsTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        ModGlobal::setCafeLongName(QStringLiteral("Cafe Central"));
        Database db = Database::open(path);
        // One computer is on and one off, so that both pictures of the Active column appear.
        db.exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, Enabled) "
                               "VALUES ('PC01', 'i5', '3 GHz', '8 GB', '256 GB', ?), ('PC02', 'i3', '2 GHz', "
                               "'4 GB', '128 GB', ?)"),
            {true, false});
        // The price has five decimals, one more than the list shows, which makes its rounding
        // visible.
        db.exec(QStringLiteral("INSERT INTO Tbl_IPPhone (Prefix, PricePerMinute, ProviderPricePerMinute, Description) "
                               "VALUES ('0049', ?, 0, 'Festnetz')"),
            {0.12346});
        db.exec(QStringLiteral("INSERT INTO Tbl_ScreenSaverSites (URL, DisplayTime, UserTimeOut, Enable) "
                               "VALUES ('http://example.org/', 30, 120, ?)"),
            {false});
        db.exec(QStringLiteral("INSERT INTO Tbl_Application (AppName, AppExeName, ComputerID) VALUES ('Editor', "
                               "'/usr/bin/editor', 1)"));
        // Inserted against the alphabet, so the order expected of the dialog cannot come from the
        // order of insertion.
        db.exec(QStringLiteral("INSERT INTO Tbl_ReportingPackages (PackageName, PackageExeFile) VALUES "
                               "('Umsatz', '/opt/umsatz'), ('Kunden', '/opt/kunden')"));
    }

    QMdiSubWindow* subWindow(CounterMain& counter, const QString& formName)
    {
        // The form name sits on the widget inside the sub-window, not on the sub-window, which may
        // also be empty. Null means that no such form is open in the area, and one test relies on
        // that.
        for (QMdiSubWindow* sub : counter.window().mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == formName)
                return sub;
        return nullptr;
    }
};

TEST_F(WorkstationWindowsTest, ComputersOpenWithTheirPicturesAndColumnsFollowingTheGridWidth)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    counter.general().showAllComputers();

    QMdiSubWindow* sub = subWindow(counter, QStringLiteral("frmComputers"));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Alle Computer [2]"));
    ListWindow& w = counter.windows().window(QStringLiteral("frmComputers"));
    EXPECT_EQ(w.getContext(), QStringLiteral("Alle Computer"));
    auto* grid = sub->widget()->findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isColumnHidden(ComputerColumns::ID));
    // The hidden column still carries the record's ID.
    EXPECT_EQ(grid->model()->index(0, ComputerColumns::ID).data().toString(), QStringLiteral("1"));
    const QModelIndex on = grid->model()->index(0, ComputerColumns::Active);
    const QModelIndex off = grid->model()->index(1, ComputerColumns::Active);
    // The state is shown by a picture alone. A null QIcon has cache key 0, and two different icons
    // have different keys, so the keys tell "on" from "off".
    EXPECT_TRUE(on.data(Qt::DisplayRole).toString().isEmpty());
    EXPECT_TRUE(qvariant_cast<QIcon>(on.data(Qt::DecorationRole)).cacheKey() != 0);
    EXPECT_NE(qvariant_cast<QIcon>(on.data(Qt::DecorationRole)).cacheKey(),
        qvariant_cast<QIcon>(off.data(Qt::DecorationRole)).cacheKey());

    // The grid tells its window its width; the next fill divides it among the six visible columns.
    sub->resize(1000, 400);
    // Lets the resize and layout events run; before that the grid still has its old width.
    test::settle();
    const int twips = gridWidthTwips(w);
    // A twip is 1/1440 inch: a viewport of 960 pixels at 96 dpi gives 960 * 1440 / 96 = 14400.
    EXPECT_EQ(twips, int(std::lround(grid->viewport()->width() * 1440.0 / grid->logicalDpiX())));
    // Calling the command again fills the window already open, this time with the reported width.
    counter.general().showAllComputers();
    const int expected = twipsToPixels(sharedWidth(twips, 6), grid->logicalDpiX());
    const int last = ComputerColumns::Count - 1;
    // Starts at 1 because column 0 is the hidden ID; the last column is checked apart, as it takes
    // up the remainder.
    for (int c = 1; c < last; ++c)
        EXPECT_EQ(grid->columnWidth(c), expected) << c;
    // The last column takes what the shares leave of the grid's width.
    EXPECT_EQ(grid->columnWidth(last), std::max(expected, grid->viewport()->width() - expected * (last - 1)));
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Alle Computer [2]"));
    prompter.expectEmpty();
}

// The first fill comes before the window is laid out; its columns still share the width the grid has on the
// screen, and follow it when the window is resized.
TEST_F(WorkstationWindowsTest, AFirstFillSharesTheGridsLaidOutWidth)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    counter.general().showAllComputers();
    test::settle();

    QMdiSubWindow* sub = subWindow(counter, QStringLiteral("frmComputers"));
    ASSERT_NE(sub, nullptr);
    auto* grid = sub->widget()->findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(grid, nullptr);
    ListWindow& w = counter.windows().window(QStringLiteral("frmComputers"));
    // The first pass uses the size the window already has, so it tests the first fill itself; the
    // other two make it follow a wider and then a narrower window.
    for (const QSize size : {sub->size(), QSize(1100, 400), QSize(1001, 400)}) {
        sub->resize(size);
        test::settle();
        const int dpi = grid->logicalDpiX();
        // As long as this equals the design width, the grid has not reported its real one, and the
        // expected shares would rest on the wrong base.
        ASSERT_NE(gridWidthTwips(w), designGridWidthTwips);
        const int expected = twipsToPixels(sharedWidth(gridWidthTwips(w), 6), dpi);
        int total = 0;
        const int last = ComputerColumns::Count - 1;
        for (int c = 1; c <= last; ++c) {
            if (c < last)
                EXPECT_EQ(grid->columnWidth(c), expected) << c;
            else
                EXPECT_EQ(grid->columnWidth(c), std::max(expected, grid->viewport()->width() - expected * (last - 1)));
            total += grid->columnWidth(c);
        }
        // Six columns rounded each: within a few pixels of the grid's right edge.
        EXPECT_LE(std::abs(total - grid->viewport()->width()), 6) << size.width();
        // A few pixels past the edge bring up no scroll bar.
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << size.width();
    }
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Computername"));
    prompter.expectEmpty();
}

TEST_F(WorkstationWindowsTest, PrefixesPagesAndProgramsOpenFromTheirCommands)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    counter.general().showPhoneNumbers();
    counter.general().showScreenSaverSites();
    // Needed before showApplications(), which lists the programs of the current computer; the
    // seeded one belongs to computer 1.
    ModGlobal::setCurrentComputerID(1);
    counter.general().showApplications();

    QMdiSubWindow* prefixes = subWindow(counter, QStringLiteral("frmPhoneNumbers"));
    ASSERT_NE(prefixes, nullptr);
    EXPECT_EQ(prefixes->windowTitle(), QStringLiteral("Vorwahlen [1]"));
    EXPECT_EQ(counter.windows().window(QStringLiteral("frmPhoneNumbers")).getContext(), QStringLiteral("Alle Vorwahlen"));
    auto* grid = prefixes->widget()->findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(grid, nullptr);
    // 0.12346 is rounded to four decimals and written with the German comma.
    EXPECT_EQ(grid->model()->index(0, PhoneNumberColumns::PricePerMinute).data().toString(), QStringLiteral("0,1235"));

    QMdiSubWindow* pages = subWindow(counter, QStringLiteral("frmScreenSaver"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->windowTitle(), QStringLiteral("Alle Screensaver Seiten [1]"));
    ListWindow& sites = counter.windows().window(QStringLiteral("frmScreenSaver"));
    // Read from the list's own cell and not from the table view; the page was seeded as switched
    // off.
    EXPECT_EQ(sites.list().cell(0, ScreenSaverColumns::Active).icon, picOffline);

    QMdiSubWindow* programs = subWindow(counter, QStringLiteral("frmApplications"));
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(programs->windowTitle(), QStringLiteral("Alle Applikationen für ausgewählten Computer [1]"));
    auto* appGrid = programs->widget()->findChild<QTableView*>(QStringLiteral("List"));
    ASSERT_NE(appGrid, nullptr);
    // Both key columns are hidden, and the name is the column checked to be visible.
    EXPECT_TRUE(appGrid->isColumnHidden(ApplicationColumns::ApplicationID));
    EXPECT_TRUE(appGrid->isColumnHidden(ApplicationColumns::ComputerID));
    EXPECT_FALSE(appGrid->isColumnHidden(ApplicationColumns::AppName));
    prompter.expectEmpty();
}

TEST_F(WorkstationWindowsTest, ReportProgramsOpenModalAndStartEmptyAgainAfterClosing)
{
    CounterMain counter(prompter, data, clock);
    counter.start();
    QStringList seen;
    QString title;
    bool modal = false;
    bool closed = false;
    // Only a visible dialog counts, not one that is merely loaded. The return type is spelled out
    // because the two returns, a dialog pointer and nullptr, would not deduce to one type.
    const auto shown = [&]() -> QWidget* {
        for (auto* d : counter.window().findChildren<frmReportingPackages*>(QStringLiteral("frmReportingPackages")))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    // Copies what it sees into the outer variables, because the dialog is closed at the end and
    // can no longer be asked once the command returns.
    auto inspectAndClose = [&](QWidget* dialog) {
        title = dialog->windowTitle();
        modal = dialog->isModal() && dialog->isVisible();
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listReporingPackages"));
        // A missing list or model ends the loop at once and shows up later as an empty result
        // instead of a crash.
        for (int r = 0; list && list->model() && r < list->model()->rowCount(); ++r)
            seen << list->model()->index(r, 0).data().toString();
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        if (close) {
            EXPECT_EQ(close->text(), QStringLiteral("&Close"));
            close->click();
            // Set only after the click, so it stays false when the button is missing.
            closed = true;
        }
    };
    // Runs inside the dialog's own event loop: the command returns only once it is closed.
    cafe::test::whenUp(shown, inspectAndClose);
    counter.general().showReportingPackages();

    EXPECT_TRUE(closed);
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, QStringLiteral("External Reporting Packages"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/opt/kunden"), QStringLiteral("/opt/umsatz")}));
    // The dialog stands on its own and must not appear as a sub-window of the area.
    EXPECT_EQ(subWindow(counter, QStringLiteral("frmReportingPackages")), nullptr);
    // Pending events run first, so that the form's unloading is complete when it is checked.
    test::settle();
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmReportingPackages")));

    // A second opening lists each program once.
    seen.clear();
    closed = false;
    // The handler is armed again for the second opening, before the command blocks in the dialog.
    cafe::test::whenUp(shown, inspectAndClose);
    counter.general().showReportingPackages();
    EXPECT_TRUE(closed);
    EXPECT_EQ(seen.size(), 2);
    test::settle();
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
