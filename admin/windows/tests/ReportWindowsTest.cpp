/*
 * Runs the report dialogs of a started counter: the load report, the call report and the list of
 * report programs. The fixture sends reports through a fake viewer into a temporary folder as PDF,
 * so tests can read which report was shown and what it says. A modal dialog blocks the call that
 * opens it. Each test therefore registers its steps with whenShown before it makes that call, and
 * checks the outcome after it returns.
 */
#include "admin/core/AdminSettings.h"
#include "admin/core/BackgroundCall.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "admin/lists/GeneralLogRenderer.h"
#include "admin/reports/CounterReports.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/ReportDialogsSetup.h"
#include "admin/windows/WorkstationWindows.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"
#include "platform/process/FakeProcessControl.h"
#include "platform/report/FakeReportViewer.h"
#include "testsupport/PdfText.h"
#include "testsupport/WaitFor.h"
#include "CounterDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "testsupport/ModalWatch.h"

#include <QTableView>

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// The running counter with its report windows; reports go as PDF into a temp folder.
class ReportWindowsTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        // The PDFs are written here, so without the folder none of the report checks could mean
        // anything.
        ASSERT_TRUE(pdfDir.isValid());
        // Both intervals are stored before a test builds its counter. The 60000 is found again as
        // the load timer's interval in milliseconds.
        AdminSettings::writeTimerInterval(5000);
        AdminSettings::writeUpdateLoadInterval(60000);
        Database db = Database::open(path);
        // The two calls differ in the computer name alone. "PC01" begins with "PC" and "XPC"
        // merely contains it, which tells a match at the start from a match anywhere.
        for (const char* computer : {"PC01", "XPC"})
            db.exec(QStringLiteral("INSERT INTO Tbl_IpCallLog (ComputerName, ComputerIP, UserName, CalledNumber, "
                                   "StartOfcall, EndOfcall, CallLength, CostOfcall, ProviderCallCost) "
                                   "VALUES (?, '10.0.0.1', 'hans', '0301234567', ?, ?, 60, 1, 0.5)"),
                {QString::fromLatin1(computer), QDateTime(QDate(2004, 12, 24), QTime(15, 0)),
                    QDateTime(QDate(2004, 12, 24), QTime(15, 1))});
    }

    // Runs `inside` once the modal window of that name is up and active, as the employee meets it: not while a
    // read of its opening holds the input.
    template <class Inside>
    static void whenShown(const QString& formName, Inside inside)
    {
        cafe::test::whenUp(
            [formName]() -> QWidget* {
                // A null result means not yet. A dialog may already be visible while its first
                // read is running, and input sent then would be lost.
                if (BackgroundCall::isRunning())
                    return nullptr;
                // Looks below each top-level window, as the dialogs are children of the window
                // that owns them. Being a window itself sets the dialog apart from a widget of the
                // same name embedded in the work area.
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (QWidget* w : top->findChildren<QWidget*>(formName))
                        if (w->isVisible() && w->isWindow())
                            return w;
                return nullptr;
            },
            [inside](QWidget* w) {
                // The dialog itself active, not sharing its owner's activation while its own is still on its way:
                // only then does it take the focus it is given.
                EXPECT_TRUE(QTest::qWaitFor(
                    [w] { return QApplication::activeWindow() == w; }, cafe::test::ProgramWaitMs));
                // The steps run inside the dialog's own event loop and have to close it, or the
                // opening call would not return.
                inside(*w);
            });
    }
    // Empties the box and enters the text key by key, so the box handles it as typed input.
    static void type(QWidget& w, const char* box, const QString& text)
    {
        auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Looks for any kind of button, so it serves radio buttons such as optInvoice as well as push
    // buttons.
    static void click(QWidget& w, const char* button)
    {
        auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // The text lines of the report shown last, read from the PDF that carries the report's name.
    // Without a report the list is empty, so a text search in it simply fails.
    QStringList shownLines() const
    {
        if (viewer.shown.isEmpty())
            return {};
        return cafe::test::pdfLines(QDir(pdfDir.path()).filePath(viewer.shown.last().name + QStringLiteral(".pdf")));
    }

    // The order of these three matters. Members are built in the order they are declared and
    // destroyed in reverse: the viewer takes the folder's path, and the reports refer to the
    // viewer.
    QTemporaryDir pdfDir;
    report::FakeReportViewer viewer{pdfDir.path()};
    reports::CounterReports reports{viewer, prompter};
};

// Opens the load report's date dialog, prints twice from it and closes it, then opens it again
// with the load refresh turned off. The main window's timers have to stop while the dialog is open
// and come back afterwards.
TEST_F(ReportWindowsTest, TheLoadReportRunsFromTheDateDialogWhichRestsTheMainTimers)
{
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();
    MainWindow& main = counter.presenter();
    // Both timers must run beforehand, or finding them stopped in the dialog would prove nothing.
    ASSERT_TRUE(main.TimerOrders().isRunning());
    ASSERT_TRUE(main.TimerCafeLoad().isRunning());

    bool seen = false;
    whenShown(QStringLiteral("frmReportingDate"), [&](QWidget& w) {
        seen = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Cafe Auslastungs-Report"));
        // The dialog is shared with other reports, and the parts that the load report has no use
        // for are hidden.
        for (const char* hidden : {"Frame2", "Frame3", "optOrders", "optDetailed"})
            EXPECT_FALSE(w.findChild<QWidget*>(QString::fromLatin1(hidden))->isVisible()) << hidden;
        EXPECT_FALSE(main.TimerOrders().isRunning());
        EXPECT_FALSE(main.TimerCafeLoad().isRunning());
        // The start is typed without seconds; the report prints it as 12:00:00.
        type(w, "txtStartDate", QStringLiteral("24.12.2004 12:00"));
        type(w, "txtEndDate", QStringLiteral("24.12.2004 23:59:59"));
        click(w, "cmdOK");
        // Enter in a box is OK, the dialog's default button.
        QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("txtEndDate")), Qt::Key_Return);
        // OK prints and leaves the dialog open, which is why a click and an Enter can each yield a
        // report before Cancel closes it.
        EXPECT_TRUE(w.isVisible());
        click(w, "cmdCancel");
    });
    operations.operations().reportCafeLoad();

    EXPECT_TRUE(seen);
    // One report from the click and one from Enter.
    ASSERT_EQ(viewer.shown.size(), 2);
    EXPECT_EQ(viewer.shown.last().name, QStringLiteral("RPT_Cafe_Load"));
    EXPECT_TRUE(shownLines().join('\n').contains(QStringLiteral("24.12.2004 12:00:00"))) << shownLines().join('\n').toStdString();
    EXPECT_TRUE(main.TimerOrders().isRunning());
    EXPECT_TRUE(main.TimerCafeLoad().isRunning());
    // The timer has to come back with its configured interval, not just running again.
    EXPECT_EQ(main.TimerCafeLoad().interval(), std::chrono::milliseconds(60000));
    EXPECT_TRUE(main.panelText(3).isEmpty()) << main.panelText(3).toStdString();

    // A load refresh configured to 0 stays stopped after the dialog.
    main.TimerCafeLoad().setInterval(std::chrono::milliseconds(0));
    // No dates are needed this time: opening and cancelling is enough to stop the timers and start
    // them again.
    whenShown(QStringLiteral("frmReportingDate"), [&](QWidget& w) { click(w, "cmdCancel"); });
    operations.operations().reportCafeLoad();
    // The orders timer still comes back, so it is the interval of 0 that keeps the other one
    // stopped.
    EXPECT_TRUE(main.TimerOrders().isRunning());
    EXPECT_FALSE(main.TimerCafeLoad().isRunning());
    prompter.expectEmpty();
}

// By keys: Tab goes from the start date to the end date, and Return on a "Jetzt" button is the dialog's OK, never
// "Jetzt" writing over the date typed.
TEST_F(ReportWindowsTest, TabGoesFromDateToDateAndReturnOnJetztKeepsTheTypedDate)
{
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();
    bool seen = false;
    whenShown(QStringLiteral("frmReportingDate"), [&](QWidget& w) {
        seen = true;
        auto* start = w.findChild<QLineEdit*>(QStringLiteral("txtStartDate"));
        auto* end = w.findChild<QLineEdit*>(QStringLiteral("txtEndDate"));
        start->setFocus();
        // Typed straight into the focused box, followed by a real Tab, so the move to the end date
        // tests the dialog's tab order.
        QTest::keyClicks(start, QStringLiteral("24.12.2004 12:00"));
        QTest::keyClick(start, Qt::Key_Tab);
        EXPECT_TRUE(end->hasFocus());
        QTest::keyClicks(end, QStringLiteral("24.12.2004 23:59"));
        // The focus is put on each button in turn. A Return that pressed the button would replace
        // the date beside it, so both boxes are compared after each key.
        for (const char* now : {"cmdSTartToday", "cmdEndToday"}) {
            auto* button = w.findChild<QPushButton*>(QString::fromLatin1(now));
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
            EXPECT_EQ(start->text(), QStringLiteral("24.12.2004 12:00")) << now;
            EXPECT_EQ(end->text(), QStringLiteral("24.12.2004 23:59")) << now;
        }
        click(w, "cmdCancel");
    });
    operations.operations().reportCafeLoad();
    EXPECT_TRUE(seen);
    // Each Return was the OK: the report of the dates typed.
    ASSERT_EQ(viewer.shown.size(), 2);
    EXPECT_EQ(viewer.shown.last().name, QStringLiteral("RPT_Cafe_Load"));
    prompter.expectEmpty();
}

// Opens the call report in two ways and runs the same steps each time. Unlike the load report,
// this dialog leaves the main window's timers alone.
TEST_F(ReportWindowsTest, TheCallReportOpensFromTheMenuAndFromTheCallLogAndLeavesTheTimersRunning)
{
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();
    MainWindow& main = counter.presenter();

    int opened = 0;
    // Used for both openings, so all it expects has to hold the second time as well.
    const auto report = [&](QWidget& w) {
        ++opened;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Anrufsprotokoll Report"));
        // The first opening types "PC" into this box. Finding it empty the second time shows that
        // the dialog does not keep the earlier entry.
        EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("txtComputerName"))->text().isEmpty());
        EXPECT_TRUE(main.TimerOrders().isRunning());
        EXPECT_TRUE(main.TimerCafeLoad().isRunning());
        type(w, "txtCallStartDate", QStringLiteral("24.12.2004 0:00"));
        type(w, "txtCallendDate", QStringLiteral("24.12.2004 23:59"));
        // Part of a name is enough: "PC" has to match PC01 by its beginning and leave out XPC.
        type(w, "txtComputerName", QStringLiteral("PC"));
        // The option picks the form of the report; with it the viewer receives RPT_IPLogInvoice.
        click(w, "optInvoice");
        click(w, "cmdOK");
        click(w, "cmdCancel");
    };
    whenShown(QStringLiteral("frmIpCallReport"), report);
    counter.window().findChild<QAction*>(QStringLiteral("mnuCreateIpPhoneLogReport"))->trigger();
    // One registration serves one opening, so the steps are set again before the second call.
    whenShown(QStringLiteral("frmIpCallReport"), report);
    showIpCallReport(counter.general()); // the call log's "Report erstellen"

    EXPECT_EQ(opened, 2);
    ASSERT_EQ(viewer.shown.size(), 2);
    EXPECT_EQ(viewer.shown.last().name, QStringLiteral("RPT_IPLogInvoice"));
    const QString text = shownLines().join('\n');
    // Both calls lie within the dates typed, so the computer name alone decides which one is
    // printed.
    EXPECT_TRUE(text.contains(QStringLiteral("PC01"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("XPC"))) << text.toStdString();
    prompter.expectEmpty();
}

// The call log's IDs stand beside the receiver's picture: their column holds both, the number whole (it was about
// 27 px wide, the picture taking most of it).
TEST_F(ReportWindowsTest, TheCallLogsIdColumnHoldsThePictureAndTheWholeNumber)
{
    // Raises the ids to six digits, an id of 1 becoming 123456, so that the column is measured
    // with a long number.
    Database::open(path).exec(QStringLiteral("UPDATE Tbl_IpCallLog SET ID = ID + 123455"));
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.window().show();
    counter.general().showIpCallLog();
    auto* log = counter.window().findChild<QWidget*>(QStringLiteral("frmGeneralLog"));
    ASSERT_NE(log, nullptr);
    auto* grid = log->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const QFontMetrics metrics = grid->fontMetrics();
    // The log's rows do not have to be there when showIpCallLog returns. Events are processed
    // until the first cell has its picture, and the test gives up after the program's usual
    // waiting time.
    ASSERT_TRUE(cafe::test::waitFor([&] {
        QCoreApplication::processEvents();
        return grid->model()->data(grid->model()->index(0, 0), Qt::DecorationRole).isValid();
    }, cafe::test::ProgramWaitMs));
    const QString id = grid->model()->data(grid->model()->index(0, 0)).toString();
    // Makes sure that the raised number is the one measured; a short id would fit a column that is
    // too narrow.
    ASSERT_EQ(id.size(), 6);
    // The least width is the number in the grid's own font, one line height for the picture beside
    // it, and 4 pixels of spare room.
    EXPECT_GE(grid->columnWidth(0), metrics.horizontalAdvance(id) + metrics.height() + 4);
    prompter.expectEmpty();
}

// Adds a program through the file question, starts it, and closes the window with Esc. The rows
// read at the end show that Esc saved the list.
TEST_F(ReportWindowsTest, ReportProgramsAreAddedSavedByEscAndStartedFromTheirFolder)
{
    QTemporaryDir programs;
    // The program lies one level below the configured folder, so the folder it starts in can be
    // told from the configured one.
    QDir(programs.path()).mkpath(QStringLiteral("sub"));
    QFile umsatz(QDir(programs.path()).filePath(QStringLiteral("sub/Umsatz")));
    ASSERT_TRUE(umsatz.open(QIODevice::WriteOnly));
    umsatz.close();
    // The file is empty but marked executable. It is not run, because the fake process control
    // merely records the start.
    umsatz.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder setting is stored before the counter is built.
    SettingsStore::saveSetting(QStringLiteral("Zorvane"), QStringLiteral("Reports"),
                               QStringLiteral("ReportProgramFolders"), programs.path());

    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    FakeProcessControl processes;
    // Replaced before the window opens, so that the run button below reaches the fake and no real
    // process.
    operations.findChild<ReportDialogsSetup*>()->setProcessControl(processes);
    counter.start();

    // Queued in advance, since the add button asks for the file as soon as it is pressed.
    prompter.answerFile(QDir(programs.path()).filePath(QStringLiteral("sub/Umsatz")));
    whenShown(QStringLiteral("frmReportingPackages"), [&](QWidget& w) {
        click(w, "cmdAdd");
        auto* list = w.findChild<QListView*>(QStringLiteral("listReporingPackages"));
        ASSERT_EQ(list->model()->rowCount(), 1);
        // Running acts on the current entry, so the new one is made current first.
        list->setCurrentIndex(list->model()->index(0, 0));
        click(w, "cmdRun");
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    counter.general().showReportingPackages();

    EXPECT_EQ(prompter.questions().first().text, QStringLiteral("Applikations (*)"));
    ASSERT_EQ(processes.starts.size(), 1);
    // The start uses the full path, and the working folder is the one the program lies in, not the
    // configured folder above it.
    EXPECT_EQ(processes.starts.first().program, QDir(programs.path()).filePath(QStringLiteral("sub/Umsatz")));
    EXPECT_EQ(processes.starts.first().workingFolder, QDir(programs.path()).filePath(QStringLiteral("sub")));
    const ResultTable rows =
        Database::open(path).query(QStringLiteral("SELECT PackageName, PackageExeFile FROM Tbl_ReportingPackages"));
    ASSERT_EQ(rows.rowCount(), 1);
    // Both columns hold the bare file name; the path used for the start is not stored with them.
    EXPECT_EQ(rows.value(0, 0).toString(), QStringLiteral("Umsatz"));
    EXPECT_EQ(rows.value(0, 1).toString(), QStringLiteral("Umsatz"));
    prompter.expectEmpty();
}

// Deletes an entry in the window and then has the save refused. The entry must survive in the
// table, both after the refusal and after the window is closed by its close box.
TEST_F(ReportWindowsTest, ARefusedSaveKeepsTheProgramsWindowOpenAndTheCloseBoxDoesNotSave)
{
    Database::open(path).exec(
        QStringLiteral("INSERT INTO Tbl_ReportingPackages (PackageName, PackageExeFile) VALUES ('Umsatz', 'Umsatz')"));
    CounterMain counter(prompter, data, clock, &reports);
    CounterOperations operations(counter, prompter);
    counter.start();

    // Meant for the error message that the refused save shows. One answer has to do, so the close
    // at the end may not try to save again.
    prompter.answer(Answer::Ok);
    bool stillOpen = false;
    whenShown(QStringLiteral("frmReportingPackages"), [&](QWidget& w) {
        auto* list = w.findChild<QListView*>(QStringLiteral("listReporingPackages"));
        list->setCurrentIndex(list->model()->index(0, 0));
        // Removes the entry from the window's list alone. The table is not touched before the
        // save, as the count at the end shows.
        click(w, "CmdDelete");
        EXPECT_EQ(list->model()->rowCount(), 0);
        // Refused from here on: the engine asks the level at the save.
        ModGlobal::setLoggedInSecurityLevel(3);
        click(w, "cmdOK");
        // Noted before the close that follows, because after it the window is gone either way.
        stillOpen = w.isVisible();
        w.close();
    });
    counter.general().showReportingPackages();

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(prompter.lastQuestion().text,
              QStringLiteral("Ein unbekannter Fehler ist während dem Datenbankzugriff aufgetreten."));
    // The stored row is still there, so neither the refused save nor the close box carried out the
    // deletion.
    EXPECT_EQ(Database::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ReportingPackages")).toInt(), 1);
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
