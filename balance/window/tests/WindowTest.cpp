/*
 * Drives the main window and the message window against a running program and checks what the user
 * would see: captions, colours, titles, prompts and the tray. Each test triggers menu actions by
 * name and then reads back the window, the prompter's record of questions or the fake tray.
 * Answers to prompts are queued before the action that raises them, since a prompt is answered
 * while the action runs. Work that goes over the network or FTP finishes later, so those tests
 * wait for a condition with a time limit before they check.
 */
#include "balance/net/tests/RunTestSupport.h"
#include "balance/core/BalanceError.h"
#include "balance/window/frmMain.h"
#include "balance/window/frmMessages.h"
#include "testsupport/UiApplication.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace cafe::balance;
using namespace cafe::balance::test;
using namespace std::chrono_literals;

namespace {

// Stands in for the system tray by recording what the window asks of it. Tips from add() and
// setInfo() go into one list in order of arrival, so a test can read the first as the icon's own
// tip and the last as the latest news.
class FakeTray final : public TrayFacility {
public:
    bool isAvailable() const override { return available; }
    bool add(const QIcon&, const QString& tip, QMenu* m) override
    {
        shown = true;
        tips << tip;
        menu = m;
        return true;
    }
    void remove() override { shown = false; }
    void setInfo(const QIcon&, const QString& tip) override
    {
        // A tip set while no icon is shown is dropped, so a recorded tip proves that the icon was
        // up at that moment.
        if (shown)
            tips << tip;
    }
    bool available = true;
    bool shown = false;
    QStringList tips;
    QMenu* menu = nullptr;
};

class WindowTest : public NetworkFixture {
protected:
    static void SetUpTestSuite()
    {
        cafe::test::uiApplication();
        NetworkFixture::SetUpTestSuite();
    }
    void SetUp() override
    {
        NetworkFixture::SetUp();
        // A plain pointer to the fixture's cafe; this class doesn't delete it.
        a = &addCafe(network()[0]);
        window = std::make_unique<frmMain>(*a->program, tray);
        messages = std::make_unique<frmMessages>(*a->program);
        window->setMessageWindow(messages.get());
    }
    void TearDown() override
    {
        // The message window holds a reference to the program, so both windows go before the base
        // fixture is torn down.
        messages.reset();
        window.reset();
        NetworkFixture::TearDown();
    }
    QAction* action(const char* name) { return window->action(QString::fromLatin1(name)); }

    NetCafe* a = nullptr;
    FakeTray tray;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<frmMessages> messages;
};

TEST_F(WindowTest, MenusCarryTheirCaptionsKeysAndHiddenItems)
{
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    // An empty QKeySequence is a check too: Balance Now! must have no shortcut.
    for (const Item& i : {Item{"mnuReloadSettings", "Reload Settings", QKeySequence("Ctrl+R")},
                          Item{"mnuToggleScheduledBalance", "Start Scheduled Balance", QKeySequence("F5")},
                          Item{"mnuVieBalanceUsers", "View Users", QKeySequence("Shift+F1")},
                          Item{"mnuQuerySettings", "Query Settings", QKeySequence("F12")},
                          Item{"mnuBalanceNow", "Balance Now!", QKeySequence()},
                          Item{"mnuFileExit", "Exit", QKeySequence("Ctrl+Q")}}) {
        ASSERT_NE(action(i.name), nullptr) << i.name;
        EXPECT_EQ(action(i.name)->text(), i.caption);
        EXPECT_EQ(action(i.name)->shortcut(), i.key) << i.name;
    }
    for (const char* hidden : {"mnuFileNew"})
        EXPECT_FALSE(action(hidden)->isVisible());
    // A menu's place in the menu bar follows its menuAction(). The QMenu widget itself is
    // invisible until it pops up, so asking it directly would pass for a shown menu as well.
    for (const char* menu : {"mnuEdit", "mnuDebug"})
        EXPECT_FALSE(window->findChild<QMenu*>(menu)->menuAction()->isVisible()) << menu;
}

TEST_F(WindowTest, AnEmptyBalanceViewShowsTheNoDataMessage)
{
    a->prompter.answer(cafe::Answer::Ok);
    action("mnuViewBalanceAccounts")->trigger();
    EXPECT_EQ(a->prompter.lastQuestion().text, "No data found matching your request");
    EXPECT_EQ(a->prompter.lastQuestion().icon, cafe::Icon::Exclamation);
    EXPECT_EQ(window->windowTitle(), "Zorvane Network Balance - [Accounts @ Balance DB]");
    EXPECT_EQ(window->list().columnCount(), 0);
    EXPECT_EQ(window->list().rowCount(), 0);
}

TEST_F(WindowTest, MergeOutsideTheCafesViewIsNotPossibleAndTheCafesViewIsColoured)
{
    addUserWithAccount(*a, "carl");
    action("mnuViewProductionAccounts")->trigger();
    a->prompter.answer(cafe::Answer::Ok);
    action("mnuBalanceMergeNetworkdata")->trigger();
    EXPECT_EQ(a->prompter.lastQuestion().text, "This operation is not possible in current context");
    EXPECT_EQ(a->prompter.lastQuestion().icon, cafe::Icon::Critical);

    {
        // The scope ends the test's own database handle before the window reads the table.
        cafe::Database db = a->db();
        db.exec("UPDATE Tbl_NetworkCafes SET Active = ? WHERE CafeID = ?", {false, "C"});
    }
    action("mnuProductionViewNetworkCafes")->trigger();
    const MainList& list = window->list();
    ASSERT_EQ(list.rowCount(), 3);
    for (int r = 0; r < list.rowCount(); ++r) {
        const QString id = list.CafeIDUI(r);
        // With A as the running cafe and C just made inactive, A must be green and C grey. B gets
        // an invalid QColor, meaning that the row has no colour of its own.
        const QColor expected = id == "A" ? QColor(0, 150, 0) : id == "C" ? QColor(150, 150, 150) : QColor();
        EXPECT_EQ(list.rowColour(r), expected) << id.toStdString();
    }
    // CafeID is the first column here; the selection still finds it.
    EXPECT_EQ(list.CafeIDUI(0), "A");
}

// A failed run shows in red around the grid; the rows stay on the grid's own colour, so that they read well.
TEST_F(WindowTest, AFailedRunFramesTheGridInRedAndLeavesItsRowsReadable)
{
    auto* grid = window->findChild<QTableView*>(QStringLiteral("Display"));
    ASSERT_NE(grid, nullptr);
    window->show();
    // Taken before the background changes, so that the later comparison is with the grid's normal
    // colour.
    const QColor base = grid->viewport()->palette().color(QPalette::Base);
    a->program->setBackground(QColor(255, 0, 0));
    // Lets pending events, repaints among them, run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shown = grid->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, shown.height() / 2), QColor(255, 0, 0));
    // The picture covers the whole grid, frame included, so the viewport's centre is translated
    // into the grid's coordinates before its pixel is read.
    const QPoint inside = grid->viewport()->mapTo(grid, grid->viewport()->rect().center());
    EXPECT_EQ(shown.pixelColor(inside), base);
    a->program->setBackground(QColor());
    window->hide();
}

TEST_F(WindowTest, TheStatusBarShowsAPostgreSQLProductionDatabaseWithItsPasswordMasked)
{
    NetCafe& c = addCafe(network()[2], false);
    c.locator += " password=geheim";
    // The changed locator must be in the settings before the program starts and reads them.
    writeIni(c);
    startProgram(c);
    EXPECT_EQ(c.program->localCafe().CafeID, "C"); // the locator still opens the database
    frmMain shown(*c.program, tray);
    const auto* panel = shown.findChild<QLabel*>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text().toStdString(), QString(c.locator).replace("geheim", "***").toStdString());
    // Loading the settings again refreshes the panel, and the password must stay masked then too.
    c.program->LoadSettings();
    EXPECT_EQ(panel->text().toStdString(), QString(c.locator).replace("geheim", "***").toStdString());
}

TEST_F(WindowTest, HidingToTheTrayAndOpeningAgain)
{
    window->show();
    action("mnuHideShow")->trigger();
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(tray.shown);
    // value(0) gives an empty string on an empty list, so a missing tip fails the check instead of
    // stopping the program.
    EXPECT_EQ(tray.tips.value(0), "Zorvane Network Balance @ A");
    EXPECT_FALSE(action("mnuFileExit")->isVisible());
    EXPECT_EQ(action("mnuHideShow")->text(), "Open");
    EXPECT_EQ(tray.menu->objectName(), "mnuFile");
    a->program->ShellTraySetInfo(3, "failed");
    EXPECT_EQ(tray.tips.last(), "A: failed");

    // The same action toggles both ways, so this second trigger must undo each change checked
    // above.
    action("mnuHideShow")->trigger();
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(action("mnuFileExit")->isVisible());
    EXPECT_EQ(action("mnuHideShow")->text(), "Minimize to System Tray");
}

TEST_F(WindowTest, WithoutASystemTrayTheWindowStays)
{
    SystemTray real; // no tray offscreen
    frmMain plain(*a->program, real);
    plain.show();
    plain.HideShow();
    EXPECT_FALSE(plain.isHidden());
    EXPECT_FALSE(plain.hiddenInTray());
}

TEST_F(WindowTest, DataAndFtpCommandsWaitWhileARunGoesOn)
{
    QStringList states;
    a->program->ScheduledBalance(false);
    // The run is waiting at its first barrier for B and C.
    EXPECT_TRUE(a->program->running());
    for (const char* name : {"mnuToggleScheduledBalance", "mnuFTPListFiles", "mnuDataCollectBalanceData",
                             "mnuViewProductionUsers", "mnuReloadSettings"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    // This command stays enabled during a run and explains itself with a message instead.
    EXPECT_TRUE(action("mnuBalanceNow")->isEnabled());
    a->prompter.answer(cafe::Answer::Ok);
    action("mnuBalanceNow")->trigger();
    EXPECT_EQ(a->prompter.lastQuestion().text,
              "A Balance operation is already running. Consider to reset the Network and to try again.");
    a->prompter.answer(cafe::Answer::Yes);
    action("MnuResetConnections")->trigger();
    // The reset doesn't have to end the run at once; the wait ends as soon as running() turns
    // false.
    ASSERT_TRUE(pumpUntil([&] { return !a->program->running(); }, 300s));
    EXPECT_TRUE(action("mnuFTPListFiles")->isEnabled());
}

TEST_F(WindowTest, TheMessageWindowSendsWithCtrlEnterAndShowsWhatArrives)
{
    RawPeer b{"B", "127.0.0.3", base + 10};
    a->program->ConnectTo("B");
    auto* input = messages->findChild<QPlainTextEdit*>("txtSendData");
    ASSERT_NE(input, nullptr);
    messages->show();
    input->setFocus();
    input->setPlainText("hello all");
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    // The sender's own line appears at once, with its cafe ID in front, before the peer has been
    // waited for.
    EXPECT_EQ(messages->messages(), "<A>hello all");
    EXPECT_TRUE(input->toPlainText().isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return !b.received.isEmpty(); }, 2s));
    EXPECT_EQ(b.received.value(0), "<A>hello all");

    b.send("<B>hi there", QHostAddress("127.0.0.2"), base);
    ASSERT_TRUE(pumpUntil([&] { return messages->messages().contains("<B>hi there"); }, 2s));
    EXPECT_EQ(messages->windowTitle(), "Messages Received @ A");
}

TEST_F(WindowTest, FtpListAndDownloadByHand)
{
    // The name on the server is the cafe ID followed by the file name, here BBalance.mdb.
    QFile remote(server->home() + "/B" + "Balance.mdb");
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write("peer file");
    remote.close();
    a->prompter.answer(cafe::Answer::Ok); // success
    action("mnuFTPListFiles")->trigger();
    ASSERT_TRUE(pumpUntil([&] { return a->prompter.questions().size() == 1; }, 10s));
    EXPECT_EQ(a->prompter.lastQuestion().text, "The operation has been successfully completed");
    EXPECT_EQ(window->windowTitle(), "Zorvane Network Balance - [FTP Files @ FTP Server]");
    ASSERT_EQ(window->list().rowCount(), 1);

    // No row chosen: nothing happens and nothing is said.
    const QString target = dir.filePath("dl");
    QDir().mkpath(target);
    a->prompter.answerFolder(target);
    action("mnuDownloadFile")->trigger();
    // Nothing happening can't be waited for as a condition, so the test allows a fixed time in
    // which a wrong download would show up.
    pumpFor(500ms);
    // One question is the listing's success message, the other the folder prompt. The download
    // below adds a folder prompt and a success message, which makes four.
    EXPECT_EQ(a->prompter.questions().size(), 2);
    EXPECT_FALSE(QFile::exists(target + "/BBalance.mdb"));

    window->display()->selectRow(0);
    // The earlier folder answer was used up by the attempt without a row, so another is queued.
    a->prompter.answerFolder(target);
    a->prompter.answer(cafe::Answer::Ok);
    action("mnuDownloadFile")->trigger();
    ASSERT_TRUE(pumpUntil([&] { return a->prompter.questions().size() == 4; }, 10s));
    EXPECT_EQ(a->prompter.lastQuestion().text, "The operation has been successfully completed");
    QFile local(target + "/BBalance.mdb");
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), "peer file");
}

TEST_F(WindowTest, AFailedFtpCommandShowsSourceAndDescription)
{
    server->stop();
    a->prompter.answer(cafe::Answer::Ok);
    action("mnuFTPTestConnection")->trigger();
    ASSERT_TRUE(pumpUntil([&] { return a->prompter.questions().size() == 1; }, 10s));
    // The error's source comes first, then a CR LF, then its description.
    EXPECT_EQ(a->prompter.lastQuestion().text, "WinInet\r\nAttempt to connect to the server failed.");
    EXPECT_EQ(a->prompter.lastQuestion().icon, cafe::Icon::Critical);
    server->start();
}

} // namespace

// The application lives on main's stack, so it ends before the database layer's globals do.
int main(int argc, char** argv)
{
    // Built before GoogleTest reads the arguments: QApplication takes out the options it knows,
    // and GoogleTest gets the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
