#include "admin/core/modDataAccess.h"
#include "admin/core/ModGlobal.h"
#include "admin/windows/RunZorvane.h"
#include "admin/windows/ZorvaneFlow.h"
#include "admin/windows/frmFirstRun.h"
#include "admin/windows/frmLogin.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmSplash.h"
#include "admin/windows/tests/TestApp.h"
#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "schema/Schema.h"
#include "platform/Database.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/WaitFor.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#include <unistd.h>

namespace cafe::admin {
namespace {

using namespace std::chrono_literals;
using test::settle;

// Two starts of the program on a new cafe database, as a new user meets them: the first run proposes the
// database, creates the administrator and ends; the second start logs the administrator in.
class NewUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testApp();
        m_cafeDb = m_dir.filePath(QStringLiteral("data/Cafe.db"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        engine::Schema::createCafeDatabase(m_cafeDb, 1, QStringLiteral("Testcafe"));
        SettingsStore::setRootFolder(m_dir.filePath(QStringLiteral("config")));
        m_oldData = qgetenv("CAFE_DATA");
        qputenv("CAFE_DATA", m_dir.filePath(QStringLiteral("data")).toUtf8());
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
    }
    void TearDown() override
    {
        settle();
        prompter.expectEmpty();
        if (m_oldData.isNull())
            qunsetenv("CAFE_DATA");
        else
            qputenv("CAFE_DATA", m_oldData);
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
    }

    QTemporaryDir m_dir;
    QString m_cafeDb;
    QByteArray m_oldData;
    cafe::test::ScriptedPrompter prompter;
    cafe::test::ManualClock clock;
};

TEST_F(NewUserTest, FirstStartConfiguresSecondStartLogsIn)
{
    {
        ZorvaneFlow flow(prompter, clock);
        QSignalSpy quit(&flow, &ZorvaneFlow::quitRequested);
        flow.start();
        clock.advance(5s);
        settle();
        QWidget* firstRun = flow.firstRun();
        ASSERT_NE(firstRun, nullptr);
        EXPECT_EQ(firstRun->findChild<QLineEdit*>("txtDataBaseName")->text(), m_cafeDb);
        firstRun->findChild<QCheckBox*>("chkCreateAdmin")->setChecked(true);
        firstRun->findChild<QLineEdit*>("txtFirstName")->setText(QStringLiteral("Anna"));
        firstRun->findChild<QLineEdit*>("txtLastName")->setText(QStringLiteral("Berg"));
        firstRun->findChild<QLineEdit*>("txtPassword")->setText(QStringLiteral("Geheim-42"));
        firstRun->findChild<QLineEdit*>("txtPasswordConfirm")->setText(QStringLiteral("Geheim-42"));
        prompter.answer(Answer::Ok);
        QTest::mouseClick(firstRun->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(
            QStringLiteral("Sie haben das Zorvane Administrationskit erfolgreich konfiguriert.")));
        EXPECT_EQ(quit.count(), 1);
        settle();
    }
    // Each later start logs the administrator in; each way the program ends closes her work-time entry, a kill at
    // the next start, with its start as its end.
    const struct {
        const char* way;
        std::function<void(ZorvaneFlow&)> end;
        int closedEntries;
    } endings[] = {
        {"the closing question",
            [&](ZorvaneFlow& flow) {
                prompter.answer(Answer::Yes);
                flow.mainWindow()->close();
            },
            1},
        {"a kill", {}, 1},
        {"SIGTERM", [](ZorvaneFlow&) { ::kill(::getpid(), SIGTERM); }, 3},
        {"SIGHUP", [](ZorvaneFlow&) { ::kill(::getpid(), SIGHUP); }, 4},
    };
    QVariant killedStart;
    std::optional<cafe::test::LocaleGuard> locale;
    // An entry is found by its employee and start: each start at a time of its own.
    CurrentClockScope current(clock);
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.way);
        ModGlobal::clear();
        ZorvaneFlow flow(prompter, clock);
        QSignalSpy quit(&flow, &ZorvaneFlow::quitRequested);
        flow.start();
        clock.advance(5s);
        settle();
        ASSERT_EQ(flow.firstRun(), nullptr);
        QWidget* login = flow.login();
        ASSERT_NE(login, nullptr);
        login->findChild<QLineEdit*>("txtUserName")->setText(QStringLiteral("Anna.Berg"));
        login->findChild<QLineEdit*>("txtPassword")->setText(QStringLiteral("Geheim-42"));
        QTest::mouseClick(login->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        settle();
        ASSERT_NE(flow.mainWindow(), nullptr);
        EXPECT_EQ(ModGlobal::getLoggedInUserName(), QStringLiteral("Anna.Berg"));
        Database db = Database::open(m_cafeDb);
        if (!ending.end) {
            killedStart = db.scalar(QStringLiteral("SELECT DateStart FROM Tbl_EmployeeLog WHERE DateEnd IS NULL"));
            // The next start runs in a locale whose dates read otherwise.
            locale.emplace(QLocale(QLocale::English, QLocale::UnitedStates));
            continue;
        }
        ending.end(flow);
        EXPECT_TRUE(cafe::test::waitFor([&] { return quit.count() == 1; }, cafe::test::ProgramWaitMs));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_EmployeeLog WHERE DateEnd IS NOT NULL")).toInt(),
            ending.closedEntries);
    }
    Database db = Database::open(m_cafeDb);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_EmployeeLog")).toInt(), 4);
    ASSERT_FALSE(killedStart.isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DateEnd FROM Tbl_EmployeeLog WHERE DateStart = ?"), {killedStart}),
        killedStart);
}

// A dialog that keeps its close box shut, as the unlock dialog does.
class ShutDialog final : public QDialog {
public:
    void reject() override {}
};

// SIGTERM while such a dialog runs modal: its loop and the program's end within seconds, and no dialog opened after
// waits on the staff.
TEST_F(NewUserTest, ASignalEndsTheProgramWhileAModalDialogKeepsItsCloseBoxShut)
{
    ZorvaneFlow flow(prompter, clock);
    endWhenRequested(flow);
    bool dialogsEnded = false;
    QTimer::singleShot(0, &flow, [&] {
        QTimer::singleShot(100, &flow, [] { ::kill(::getpid(), SIGTERM); });
        ShutDialog payment;
        payment.exec();
        ShutDialog next;
        next.exec();
        dialogsEnded = true;
    });
    // A program that does not end is ended here, so that the test fails rather than hangs.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(9); });
    watchdog.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(dialogsEnded);
}

} // namespace
} // namespace cafe::admin
