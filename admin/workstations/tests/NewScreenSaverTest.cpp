/*
 * Tests the editor for advertising pages and the preview of their list. The editor tests run
 * against the database with one stored page and one list row, under a German locale because the
 * times are typed with a decimal comma. A save checks and rounds the two times, stores the page
 * and, when opened from the list, writes the typed texts into the row, so list and database may
 * show different forms of one value. The preview test needs no engine: it hands the window a
 * function that records the addresses instead of opening them.
 */
#include "WorkstationFixture.h"

#include "admin/core/ListWindow.h"
#include "admin/core/SourceRow.h"
#include "admin/lists/WorkstationGrid.h"
#include "admin/workstations/NewScreenSaver.h"
#include "admin/workstations/ScreenSaverWindow.h"
#include "testsupport/LocaleGuard.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class NewScreenSaverTest : public test::WorkstationEditorTest {
protected:
    void SetUp() override
    {
        WorkstationEditorTest::SetUp();
        page = insertRow(QStringLiteral("Tbl_ScreenSaverSites"), {{QStringLiteral("URL"), QStringLiteral("http://a.de")},
            {QStringLiteral("DisplayTime"), 30}, {QStringLiteral("UserTimeOut"), 30}, {QStringLiteral("Enable"), true}});
        ListModel& grid = windows.window(QStringLiteral("frmScreenSaver")).list();
        grid.setColumns(QList<ListColumn>(ScreenSaverColumns::Count, ListColumn{}));
        // Every cell starts with "alt" and the online picture, so both a written text and a
        // picture switched off can be seen.
        grid.setSource([](int, int) { return Cell{QStringLiteral("alt"), picOnline}; });
        grid.setWrittenRows(1);
    }
    // A new page with the texts typed; true when it was saved.
    bool create(const QString& url, const QString& displayTime, const QString& userTimeout)
    {
        NewScreenSaver dialog(services(), windows);
        dialog.setAction(QStringLiteral("CreateScreenSaverSite"));
        dialog.setField(QStringLiteral("txtURL"), url);
        dialog.setField(QStringLiteral("txtDisplayTime"), displayTime);
        dialog.setField(QStringLiteral("txtUserTimeout"), userTimeout);
        dialog.CmdSave_Click();
        return dialog.completed();
    }
    // Gives an invalid QVariant when no row has this address; the refusal checks use that to show
    // that nothing was stored.
    QVariant stored(const char* column, const QString& url)
    {
        return db().scalar(
            QStringLiteral("SELECT %1 FROM Tbl_ScreenSaverSites WHERE URL = ?").arg(QLatin1String(column)), {url});
    }
    Cell listCell(int column) { return windows.window(QStringLiteral("frmScreenSaver")).list().cell(0, column); }

    // Lets "10,5" be read as ten and a half. As a member it is in force before SetUp runs and
    // until the fixture is destroyed.
    cafe::test::LocaleGuard locale{"de_DE"};
    ListWindows windows;
    qint64 page = 0;
};

TEST_P(NewScreenSaverTest, TimesFrom10To60SecondsAreStoredRoundedHalfToEvenAndOthersRefused)
{
    // A half goes to the even neighbour: 10,5 becomes 10, 11,5 becomes 12 and 59,5 becomes 60. The
    // range is checked before rounding: 9,99 would round to 10 and 60,4 to 60, yet both are
    // refused.
    const struct {
        const char* typed;
        int stored; // 0: refused
    } cases[] = {{"10", 10}, {"60", 60}, {"10,5", 10}, {"11,5", 12}, {"59,5", 60}, {"9", 0}, {"61", 0}, {"9,99", 0},
        {"60,4", 0}, {"abc", 0}, {"", 0}};
    int n = 0;
    for (const auto& c : cases) {
        // Each value is tried once in either box while the other holds a valid 30, so a refusal
        // can be put down to the box under test.
        for (bool display : {true, false}) {
            // A fresh address for every save, because a stored one would be refused for a reason
            // that has nothing to do with the time.
            const QString url = QStringLiteral("http://seite%1.de").arg(++n);
            const QString typed = QString::fromLatin1(c.typed);
            // An answer is queued for refusals alone. A question on a valid time would find none
            // waiting.
            if (!c.stored)
                prompter.answer(Answer::Ok);
            const bool saved = display ? create(url, typed, QStringLiteral("30")) : create(url, QStringLiteral("30"), typed);
            EXPECT_EQ(saved, c.stored != 0) << c.typed;
            if (c.stored) {
                EXPECT_EQ(stored(display ? "DisplayTime" : "UserTimeOut", url).toInt(), c.stored) << c.typed;
            } else {
                EXPECT_EQ(prompter.lastQuestion().text, DialogPresenter::invalidInputText()) << c.typed;
                EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
                EXPECT_FALSE(stored("ID", url).isValid()) << c.typed;
            }
        }
    }
    prompter.expectEmpty();
}

TEST_P(NewScreenSaverTest, AnEmptyOrStoredAddressIsRefusedWithTheSameTextAndBlanksAreAccepted)
{
    // The second address is the page from SetUp. Both times are valid, so the address is what is
    // refused.
    for (const QString& url : {QString(), QStringLiteral("http://a.de")}) {
        prompter.answer(Answer::Ok);
        EXPECT_FALSE(create(url, QStringLiteral("30"), QStringLiteral("30")));
        EXPECT_EQ(prompter.lastQuestion().text, DialogPresenter::invalidInputText());
    }
    // Three blanks are not trimmed to an empty address: the page is stored and the count goes from
    // 1 to 2.
    EXPECT_TRUE(create(QStringLiteral("   "), QStringLiteral("30"), QStringLiteral("30")));
    EXPECT_EQ(count(QStringLiteral("Tbl_ScreenSaverSites")), 2);
    prompter.expectEmpty();
}

TEST_P(NewScreenSaverTest, AnEditWritesTheTypedTextsAndThePictureIntoTheListRowThatOpenedIt)
{
    ModGlobal::setCurrentScreenSaverSiteID(int(page));
    editFromRow(QStringLiteral("frmScreenSaver"), 0, [&] {
        NewScreenSaver dialog(services(), windows);
        dialog.setAction(QStringLiteral("EditScreenSaverSite"));
        dialog.setField(QStringLiteral("txtURL"), QStringLiteral("\\\\server\\werbung\\O'Neill.html"));
        // Chosen so that text and number differ: the list keeps "10,5" while the database gets 10.
        // The user timeout is not typed, and the 30 seen in the list is what the dialog itself
        // started with.
        dialog.setField(QStringLiteral("txtDisplayTime"), QStringLiteral("10,5"));
        dialog.setField(QStringLiteral("chkEnableSite"), false);
        dialog.CmdSave_Click();
        EXPECT_TRUE(dialog.completed());
    });
    EXPECT_EQ(listCell(ScreenSaverColumns::URL).text, QStringLiteral("\\\\server\\werbung\\O'Neill.html"));
    EXPECT_EQ(listCell(ScreenSaverColumns::DisplayTime).text, QStringLiteral("10,5")) << "as typed";
    EXPECT_EQ(listCell(ScreenSaverColumns::UserTimeOut).text, QStringLiteral("30"));
    EXPECT_EQ(listCell(ScreenSaverColumns::Active).icon, picOffline);
    // Looked up by the new address, so this also proves that the address was stored with its
    // backslashes and apostrophe.
    EXPECT_EQ(stored("DisplayTime", QStringLiteral("\\\\server\\werbung\\O'Neill.html")).toInt(), 10);

    // A level the engine refuses: the one text, nothing written into the list.
    ModGlobal::setLoggedInSecurityLevel(4);
    editFromRow(QStringLiteral("frmScreenSaver"), 0, [&] {
        NewScreenSaver dialog(services(), windows);
        dialog.setAction(QStringLiteral("EditScreenSaverSite"));
        // A free address together with the valid times leaves the level as the reason for the
        // refusal.
        dialog.setField(QStringLiteral("txtURL"), QStringLiteral("http://b.de"));
        prompter.answer(Answer::Ok);
        dialog.CmdSave_Click();
        EXPECT_FALSE(dialog.completed());
    });
    EXPECT_EQ(prompter.lastQuestion().text, DialogPresenter::invalidInputText());
    EXPECT_EQ(listCell(ScreenSaverColumns::URL).text, QStringLiteral("\\\\server\\werbung\\O'Neill.html"));
    prompter.expectEmpty();
}

CAFE_ENGINE_TEST_SUITE(NewScreenSaverTest);

// A plain TEST, because no database row is read: the pages come from the list source below.
TEST(ScreenSaverWindowTest, PreviewOpensTheCurrentRowsPageAndNothingWhileTheHeaderRowIsCurrent)
{
    cafe::test::ScriptedPrompter prompter;
    test::RecordingPanels panels;
    ListWindows windows;
    ListWindow& window = windows.window(QStringLiteral("frmScreenSaver"));
    const QStringList urls{QStringLiteral("http://a.de/"), QStringLiteral("/srv/werbung/b.html")};
    window.list().setColumns(QList<ListColumn>(ScreenSaverColumns::Count, ListColumn{}));
    // Column 1 holds the address. The list is indexed by row without a check of its own, so the
    // source must be asked for rows 0 and 1 alone.
    window.list().setSource([urls](int row, int column) { return Cell{column == 1 ? urls.at(row) : QStringLiteral("1")}; });
    window.list().setWrittenRows(2);
    window.list().setCurrentRow(-1); // as the renderer leaves it
    QList<QUrl> opened;
    modDataAccess data{prompter};
    test::RecordedOperations operations(prompter, data, panels);
    test::QuietGeneral general(prompter, data, panels);
    // Stands in for the system's opener. Its false result must not lead to a message, which the
    // last line of the test checks.
    ScreenSaverWindow behaviour(window, prompter, panels, operations.operations, general.general, [&](const QUrl& url) {
        opened << url;
        return false; // a page that does not open says nothing
    });
    behaviour.mnuPreview_Click();
    EXPECT_TRUE(opened.isEmpty());
    // Makes row 1 current. Its path has no scheme, so the preview has to turn it into a file
    // address; an address with a scheme, as in row 0, is passed on as it is.
    window.list().setSelection(1, 0);
    behaviour.mnuPreview_Click();
    // Compares the whole list, so the click on the header row and any second opening would show up
    // here too.
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/srv/werbung/b.html"))}));
    window.list().setCurrentRow(0);
    behaviour.mnuPreview_Click();
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("http://a.de/")));
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
