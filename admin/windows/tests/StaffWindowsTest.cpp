/*
 * Runs the staff lists and logs through the real CounterMain against a test database. Each test
 * writes its rows with SQL, opens a list through modGeneral and queues the answers it needs before
 * it triggers a menu entry or clicks a button, because the prompts come up while that call is
 * running. Results are read back from the list model, the written file and the database. Where a
 * dialog blocks the call, a timer started beforehand finds the dialog, works its buttons and
 * closes it.
 */
#include "CounterDatabase.h"

#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/core/ProgressWindow.h"
#include "admin/staff/GeneralLogWindow.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"
#include "platform/Database.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class StaffWindowsTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        // The base class is set up first because prompter, data and clock come from it. operations
        // is built on counter and so comes second, and TearDown releases the two in the opposite
        // order.
        CounterDatabaseTest::SetUp();
        counter = std::make_unique<CounterMain>(prompter, data, clock);
        operations = std::make_unique<CounterOperations>(*counter, prompter);
        counter->start();
    }
    void TearDown() override
    {
        operations.reset();
        counter.reset();
        test::settle();
        CounterDatabaseTest::TearDown();
    }
    // Five computer-log rows, newest first as listed: PC1 .. PC5 (PC3 named "a;b", PC4 "Müller-PC").
    void addComputerLog()
    {
        Database db = Database::open(path);
        const qint64 user = db.insert(QStringLiteral("INSERT INTO Tbl_Users (FirstName, LastName) VALUES ('Eva', 'Ernst')"));
        const qint64 account =
            db.insert(QStringLiteral("INSERT INTO Tbl_Accounts (UserName, UserID) VALUES ('eva', ?)"), {user});
        // Two names test the export: "a;b" contains its column separator and "Müller-PC" a letter
        // outside ASCII.
        const QStringList names{"PC1", "PC2", "a;b", "Müller-PC", "PC5"};
        for (int i = 0; i < 5; ++i) {
            const qint64 computer =
                db.insert(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName) VALUES (?)"), {names[i]});
            // 9 - i makes the first computer the newest: PC1 gets 19 May 2004 and PC5 gets 15 May,
            // each for one hour from 10:00.
            db.exec(QStringLiteral("INSERT INTO Tbl_ComputerLog (ComputerID, AccountID, DateLoggedIn, DateLoggedOut) "
                                   "VALUES (?, ?, ?, ?)"),
                {computer, account, QStringLiteral("2004-05-1%1 10:00:00").arg(9 - i),
                    QStringLiteral("2004-05-1%1 11:00:00").arg(9 - i)});
        }
    }
    ListWindow& log() { return counter->windows().window(QStringLiteral("frmGeneralLog")); }
    QAction* action(const char* name) { return counter->window().findChild<QAction*>(QLatin1String(name)); }
    // The text "<missing>" keeps a file that cannot be opened apart from one that is there but
    // empty.
    QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Counts in the database itself, so that a row taken only out of the list does not pass for a
    // deleted one.
    qint64 logRows()
    {
        return Database::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_ComputerLog")).toLongLong();
    }

    std::unique_ptr<CounterMain> counter;
    std::unique_ptr<CounterOperations> operations;
};

TEST_F(StaffWindowsTest, TheComputerLogExportWritesTheShownRowsAsTheyAreAndReplacesOnlyOnYes)
{
    addComputerLog();
    counter->general().showComputerLog();
    const QString file = m_dir.filePath(QStringLiteral("log.txt"));
    ASSERT_NE(action("mnuExport"), nullptr);

    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // No reopens the file dialog, which is then cancelled: the file stays.
    prompter.answerFile(file).answer(Answer::No).cancel();
    action("mnuExport")->trigger();
    EXPECT_EQ(read(file), QByteArray("alt"));
    // Entry 0 is the choice of file, entry 1 the question whether to replace it.
    EXPECT_EQ(prompter.questions()[1].text, GeneralLogWindow::replaceQuestionText());

    prompter.answerFile(file).answer(Answer::Yes);
    action("mnuExport")->trigger();
    const QList<QByteArray> lines = read(file).split('\n');
    // A header, five rows and the empty piece behind the last line break make seven. The lines end
    // in "\r\n", so the split at '\n' leaves the '\r' in the texts compared below.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QByteArray("ID;ComputerName;UserName;LastName;FirstName;DateLoggedIn;DateLoggedOut\r"));
    // The newest row first, each cell as the list shows it.
    const qint64 first = Database::open(path).scalar(QStringLiteral("SELECT MIN(ID) FROM Tbl_ComputerLog")).toLongLong();
    // PC1 was inserted first and so has the lowest ID, although its date is the newest. That ID is
    // looked up and not taken to be 1.
    EXPECT_EQ(lines[1],
        QStringLiteral("%1;PC1;eva;Ernst;Eva;19.05.2004 10:00:00;19.05.2004 11:00:00\r").arg(first).toUtf8());
    // The semicolon in "a;b" is written as it is, without quotes, so this line splits into one
    // field more than the others.
    EXPECT_TRUE(lines[3].contains(";a;b;eva;Ernst;Eva;17.05.2004 10:00:00;17.05.2004 11:00:00\r")) << lines[3].data();
    EXPECT_TRUE(lines[4].contains(QStringLiteral(";Müller-PC;").toUtf8()));
    EXPECT_EQ(lines[6], QByteArray());

    // A file that cannot be written (its temporary file's name is too long for the folder): the error, and the
    // file of that name stays whole.
    QFile kept(m_dir.filePath(QString(250, QLatin1Char('k')) + QStringLiteral(".txt")));
    // The name has 254 characters, which fits the usual limit of 255, so this file can be created
    // while a longer temporary name beside it cannot.
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("alt");
    kept.close();
    prompter.answerFile(kept.fileName()).answer(Answer::Yes).answer(Answer::Ok);
    action("mnuExport")->trigger();
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(
        QStringLiteral("Ein Fehler ist aufgetreten. Ihre Aktion konnte nicht bearbeitet werden.\r\n\r\n")))
        << prompter.lastQuestion().text.toStdString();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(read(kept.fileName()), QByteArray("alt"));
    prompter.expectEmpty();
}

TEST_F(StaffWindowsTest, DeletingRowsTwoAndThreeKeepsTheOthersInOrderAndOnlyLevelsUpToTwoMayDelete)
{
    addComputerLog();
    counter->general().showComputerLog();
    ListModel& list = log().list();
    ASSERT_EQ(list.writtenRows(), 5);
    // The selection runs upward from row 2 to row 1, counted from 0, which are "a;b" and "PC2".
    list.setSelection(2, 1);
    // Once the deletion runs it can no longer be cancelled.
    QStringList deleting;
    ProgressWindow& progress = counter->progress();
    // Connected before the command is triggered, as the changes come while it runs. Each entry
    // holds two flags, bar visible and cancel enabled, so "0 0" means neither.
    const auto watch = QObject::connect(&progress, &ProgressWindow::changed, [&] {
        if (progress.lblRender() == QStringLiteral("Daten werden gelöscht. Bitte warten..."))
            deleting << QStringLiteral("%1 %2").arg(progress.isBarVisible()).arg(progress.isCancelEnabled());
    });
    prompter.answer(Answer::Yes);
    action("mnuDeleteSelected")->trigger();
    // The lambda holds references to locals of this test, while the progress window lives on in
    // counter until TearDown; a later signal must not reach it.
    QObject::disconnect(watch);
    ASSERT_FALSE(deleting.isEmpty());
    EXPECT_EQ(deleting.last(), QStringLiteral("0 0"));
    EXPECT_EQ(list.writtenRows(), 3);
    EXPECT_EQ(list.cell(0, 1).text, QStringLiteral("PC1"));
    EXPECT_EQ(list.cell(1, 1).text, QStringLiteral("Müller-PC"));
    EXPECT_EQ(list.cell(2, 1).text, QStringLiteral("PC5"));
    EXPECT_EQ(log().caption(), QStringLiteral("Log [3] Letzte Aktualisierung [13.05.2004 09:15:00]"));
    EXPECT_EQ(logRows(), 3);

    ModGlobal::setLoggedInSecurityLevel(4);
    for (const char* entry : {"mnuDeleteSelected", "mnuClearLog"}) {
        // A row is chosen first, so the refusal cannot come from an empty selection. One Ok is
        // enough for each entry, as the refusal comes without a question to confirm before it.
        list.setCurrentRow(0);
        prompter.answer(Answer::Ok);
        action(entry)->trigger();
        EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText()) << entry;
    }
    EXPECT_EQ(logRows(), 3);

    ModGlobal::setLoggedInSecurityLevel(2);
    prompter.answer(Answer::Yes);
    action("mnuClearLog")->trigger();
    EXPECT_EQ(list.writtenRows(), 0);
    EXPECT_EQ(logRows(), 0);
    prompter.expectEmpty();
}

TEST_F(StaffWindowsTest, TheCallLogsReportEntryReachesTheCallReport)
{
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_IpCallLog (ComputerName, CalledNumber) VALUES ('PC1', '0049')"));
    counter->general().showIpCallLog();
    ASSERT_NE(action("mnuCreateReport"), nullptr);
    bool opened = false;
    QTimer poll;
    // If the report blocks trigger(), its own event loop still delivers these ticks, provided the
    // timer was started before. The flag keeps later ticks from clicking again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmIpCallReport") && top->isVisible() && !opened) {
                opened = true;
                top->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            }
    });
    poll.start(10);
    action("mnuCreateReport")->trigger();
    EXPECT_TRUE(opened);
    prompter.expectEmpty();
}

TEST_F(StaffWindowsTest, TheWorkTimeLogBlocksItsOpenerAndSumsTheSelectedRows)
{
    Database db = Database::open(path);
    const qint64 anna = db.insert(QStringLiteral(
        "INSERT INTO Tbl_Employees (FirstName, LastName, SecurityLevel) VALUES ('Anna', 'Admin', 0)"));
    ModGlobal::setLoggedInEmployeeID(int(anna));
    // The three spans last 1.5, 2.25 and 0.5 hours, which gives the 4,25 in the message expected
    // below.
    for (const auto& [start, end] : {std::pair{"2004-05-10 08:00:00", "2004-05-10 09:30:00"},
             std::pair{"2004-05-09 08:00:00", "2004-05-09 10:15:00"},
             std::pair{"2004-05-08 08:00:00", "2004-05-08 08:30:00"}})
        db.exec(QStringLiteral("INSERT INTO Tbl_EmployeeLog (EmployeeID, DateStart, DateEnd) VALUES (?, ?, ?)"),
            {anna, QString::fromLatin1(start), QString::fromLatin1(end)});

    // The window is opened once for employee 0 and once for Anna; the delete button is to show
    // only in the first case.
    for (int employee : {0, int(anna)}) {
        ModGlobal::setCurrentEmployeeID(employee);
        bool shown = false;
        // Once the window is up (the render lets events run before it opens).
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // activeModalWidget() is null until a modal window is up, and the cast is null for one
            // that is no QDialog; the next tick then tries again.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || shown)
                return;
            EXPECT_EQ(dialog->objectName(), QStringLiteral("frmEmployeeLog"));
            shown = true;
            auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("CmdDelete"));
            EXPECT_EQ(remove->isVisible(), employee == 0);
            counter->windows().window(QStringLiteral("frmEmployeeLog")).list().setSelection(2, 0);
            prompter.answer(Answer::Ok);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdSum"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        poll.start(10);
        counter->general().showEmployeeLog();
        EXPECT_TRUE(shown) << "the command returns once the window is closed";
        EXPECT_EQ(prompter.lastQuestion().text,
            QStringLiteral("Ergebnis:                      \r\n\r\nStunden:\t\t\t4,25\r\nEinträge:\t\t\t3\r\n"
                           "Nicht verfügbar:\t\t0"));
        test::settle();
    }
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
