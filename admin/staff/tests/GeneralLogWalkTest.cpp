// The log window's walks over many rows (the export, the collecting of a delete) show their progress by time.

#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/core/modDataAccess.h"
#include "admin/staff/GeneralLogWindow.h"
#include "common/Regional.h"
#include "common/TextBuilder.h"
#include "engine/Registration.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// 10,000 log rows on a steady count that moves one millisecond every ten rows.
class GeneralLogWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The delete passes the permission gate on the engine's table of rights.
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setLoggedInSecurityLevel(0);
        ListModel& grid = window.list();
        grid.setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("ComputerName"), 1000}});
        grid.setSource([](int row, int column) {
            return Cell{column == 0 ? QString::number(row + 1) : QStringLiteral("PC%1").arg(row)};
        });
        grid.setWrittenRows(rows);
    }
    void TearDown() override { ModGlobal::clear(); }

    static constexpr int rows = 10000;
    cafe::test::LocaleGuard locale{"de_DE"};
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
    test::RecordingPanels panels;
    cafe::test::ManualClock clock;
    ProgressWindow progress{clock, panels};
    ListWindows windows;
    ListWindow& window = windows.window(QStringLiteral("frmGeneralLog"));
    qint64 reads = 0;
    QStringList shown; // the progress text at each turn of the events
    std::function<void()> onEvents;
    test::RecordedOperations operations{prompter, data, panels};
    test::QuietGeneral general{prompter, data, panels};
    GeneralLogWindow log{window,
        {prompter, data, panels, progress, clock,
            [this] {
                shown << progress.lblRender();
                if (onEvents)
                    onEvents();
            },
            std::chrono::milliseconds(50), [this] { return ++reads / 10; }},
        operations.operations, general.general};
};

TEST_F(GeneralLogWalkTest, TheExportShowsItsStepsByTimeAndWritesEveryRow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    prompter.answerFile(file);
    log.ExportData();
    // Before the walk, then at rows 1, 500, 1000 ... 10000.
    ASSERT_EQ(shown.size(), 22);
    EXPECT_EQ(shown[1], QStringLiteral("Daten werden exportiert: PC0"));
    EXPECT_EQ(shown[2], QStringLiteral("Daten werden exportiert: PC499"));
    EXPECT_EQ(shown[21], QStringLiteral("Daten werden exportiert: PC9999"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count('\n'), rows + 1);
    EXPECT_FALSE(progress.isBusy());
    prompter.expectEmpty();
}

TEST_F(GeneralLogWalkTest, TheExportTakesALocaleChangedWhileEventsRan)
{
    window.list().setSource([](int row, int) { return Cell{QString::number(row)}; },
        [](int row, int column, TextBuilder& out) {
            if (column == 0)
                Regional::appendIntegerText(row, out);
            else
                Regional::appendNumberText(row + 0.5, out);
        });
    window.list().setWrittenRows(rows);
    std::optional<cafe::test::LocaleGuard> changed;
    onEvents = [&] {
        if (progress.value() == 5000)
            changed.emplace("en_US");
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    prompter.answerFile(file);
    log.ExportData();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_EQ(lines.size(), rows + 2);
    // The rows up to the turn of the events at row 4999 in the German form, from there on in the American.
    EXPECT_EQ(lines[1], "0;0,5\r");
    EXPECT_EQ(lines[4999], "4998;4998,5\r");
    EXPECT_EQ(lines[5000], "4999;4999.5\r");
    EXPECT_EQ(lines[rows], "9999;9999.5\r");
    prompter.expectEmpty();
}

TEST_F(GeneralLogWalkTest, TheDeleteCollectsByTimeAndACancelKeepsTheRowsNotReached)
{
    onEvents = [this] {
        if (progress.value() == 5000)
            progress.cmdCancel_Click();
    };
    window.list().setSelection(0, rows - 1);
    prompter.answer(Answer::Yes);
    log.deleteEntry();
    // Before the walk, at rows 1, 500 ... 5000 where the cancel came, and with the wait text.
    ASSERT_EQ(shown.size(), 13);
    EXPECT_EQ(shown[1], QStringLiteral("Informationen sammeln 1"));
    EXPECT_EQ(shown[11], QStringLiteral("Informationen sammeln 5000"));
    EXPECT_EQ(shown[12], QStringLiteral("Daten werden gelöscht. Bitte warten..."));
    // The rows up to the one shown at the cancel were taken; the rest stay listed.
    ASSERT_EQ(window.list().writtenRows(), rows - 5000);
    EXPECT_EQ(window.list().cell(0, 0).text, QStringLiteral("5001"));
    prompter.expectEmpty();
}

} // namespace
} // namespace cafe::admin
