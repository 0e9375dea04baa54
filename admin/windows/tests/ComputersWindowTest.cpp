#include "CounterDatabase.h"

#include "admin/core/GridSelection.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/frmMain.h"

#include <QFile>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

class ComputersWindowTest : public test::CounterDatabaseTest {
protected:
    void SetUp() override
    {
        CounterDatabaseTest::SetUp();
        Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Processor, Clock, RAM, HD, "
                                                 "Enabled) VALUES ('PC01', '', '', '', '', ?), ('PC02', '', '', '', "
                                                 "'', ?), ('PC03', '', '', '', '', ?)"),
            {true, true, false});
    }
    void call(CounterOperations& operations, const char* method)
    {
        operations.dispatch().call(QStringLiteral("frmComputers.") + QLatin1String(method));
    }
};

TEST_F(ComputersWindowTest, OneComputerActionsAskForASingleEntry)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showAllComputers();
    ListWindow& list = counter.windows().window(QStringLiteral("frmComputers"));
    QWidget* window = counter.window().findChild<QWidget*>(QStringLiteral("frmComputers"));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->findChild<QMenu*>(QStringLiteral("mnuApplications")), nullptr);

    for (const char* method : {"mnuEditSelected_Click", "mnuAppList_Click", "mnuAddNewApp_Click"}) {
        prompter.answer(Answer::Ok);
        call(operations, method);
        EXPECT_EQ(prompter.lastQuestion().text, noEntrySelectedText()) << method;
    }
    list.list().setSelection(0, 1);
    prompter.answer(Answer::Ok);
    call(operations, "mnuEditSelected_Click");
    EXPECT_EQ(prompter.lastQuestion().text, severalEntriesSelectedText());
    prompter.expectEmpty();
}

TEST_F(ComputersWindowTest, TheExportWritesEveryNameInOneLineAndAsksBeforeReplacing)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    counter.general().showAllComputers();
    counter.windows().window(QStringLiteral("frmComputers")).list().setCurrentRow(1);
    QAction* exportList = counter.window().findChild<QAction*>(QStringLiteral("mnuExportList"));
    ASSERT_NE(exportList, nullptr);
    const QString file = m_dir.filePath(QStringLiteral("computer.txt"));

    for (bool existing : {false, true}) {
        prompter.answerFile(file);
        if (existing)
            prompter.answer(Answer::Yes);
        prompter.answer(Answer::Ok);
        exportList->trigger();
        EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Die Aktion ist erfolgreich durchgeführt worden."));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray(";PC01;PC02;PC03\r\n"));
    }
    EXPECT_TRUE(prompter.questions()[prompter.questions().size() - 2].text.startsWith(
        QStringLiteral("Die Datei ") + file + QStringLiteral(" existiert bereits.")));
    prompter.expectEmpty();
}

TEST_F(ComputersWindowTest, RefreshOfTheFoundComputerAfterItsDeletionShowsNothingFound)
{
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    ModGlobal::setCurrentComputerID(2);
    counter.general().showFoundComputers();
    ListWindow& list = counter.windows().window(QStringLiteral("frmComputers"));
    EXPECT_EQ(list.caption(), QStringLiteral("Gefundene Computer [1]"));
    Database::open(path).exec(QStringLiteral("DELETE FROM Tbl_Computer WHERE ID = 2"));
    prompter.answer(Answer::Ok);
    call(operations, "cmdRefresh_Click");
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Computer zum anzeigen."));
    EXPECT_FALSE(counter.windows().isLoaded(QStringLiteral("frmComputers"))) << "closed before it says so";
    prompter.expectEmpty();
}

TEST_F(ComputersWindowTest, ACafeWithoutComputersShowsNeitherTheListNorItsToolbar)
{
    Database::open(path).exec(QStringLiteral("DELETE FROM Tbl_Computer"));
    CounterMain counter(prompter, data, clock);
    CounterOperations operations(counter, prompter);
    counter.start();
    auto* bar = counter.window().findChild<QToolBar*>(QStringLiteral("ComputerToolBar"));
    ASSERT_NE(bar, nullptr);
    prompter.answer(Answer::Ok);
    counter.general().showAllComputers();
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Computer zum anzeigen."));
    EXPECT_TRUE(bar->isHidden());

    // Once there is a computer, the list comes with its toolbar.
    Database::open(path).exec(QStringLiteral("INSERT INTO Tbl_Computer (ComputerName, Enabled) VALUES ('PC9', ?)"),
        {true});
    counter.general().showAllComputers();
    EXPECT_FALSE(bar->isHidden());
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
