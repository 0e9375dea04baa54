#include "client/print/PrintJobControl.h"
#include "client/session/tests/SessionFixture.h"

#include "platform/print/FakeSpooler.h"

#include <gtest/gtest.h>

namespace cafe::client::test {
namespace {

// The print control as the client wires it: the login hands over the cafe database's print management string,
// and the control reads the session's computer name, address and language when it looks at a job.
class SessionPrintTest : public ClientSessionTest {
protected:
    void setPrintManagement(const QString& color, double colorPrice, const QString& bw, double bwPrice, bool active)
    {
        db().exec(QStringLiteral("DELETE FROM Tbl_PrintManagement"));
        insertRow(QStringLiteral("Tbl_PrintManagement"),
            {{"ID", 1}, {"ColorPrinterName", color}, {"BWPrinterName", bw}, {"ColorPagePrice", colorPrice},
                {"BWPagePrice", bwPrice}, {"ActivatePrintManagement", active}});
    }

    cafe::test::LocaleGuard locale{"de_DE"};
    FakeSpooler spooler;
};

INSTANTIATE_TEST_SUITE_P(Local, SessionPrintTest, ::testing::Values(Database::Backend::SQLite), cafe::test::backendName);

TEST_P(SessionPrintTest, TheLoginsStringSwitchesTheControlOnWithTheCafesPrices)
{
    setPrintManagement(QStringLiteral("COLOR1"), 0.5, QStringLiteral("LASER"), 0.1, true);
    addAccount(QStringLiteral("anna"), 10);
    const int leftover = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("\\\\pc1"));
    const int byAddress = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("192.0.2.10"));
    const int foreign = spooler.addJob(QStringLiteral("LASER"), QStringLiteral("PC2"));
    startAndLogin(QStringLiteral("anna"));
    ASSERT_TRUE(session().isSessionRunning());
    ASSERT_EQ(print.applied.size(), 1);

    PrintJobControl control(clock(), screens, spooler, sessionPrintContext(session()));
    control.applyPrintManagement(print.applied.last());
    const PrintManagement& values = control.printManagement();
    EXPECT_EQ(values.colorPrinterName, QStringLiteral("COLOR1"));
    EXPECT_FLOAT_EQ(values.colorPagePrice, 0.5f);
    EXPECT_EQ(values.bwPrinterName, QStringLiteral("LASER"));
    EXPECT_FLOAT_EQ(values.bwPagePrice, 0.1f);
    EXPECT_TRUE(values.active);
    EXPECT_FALSE(spooler.has(leftover));
    EXPECT_FALSE(spooler.has(byAddress)); // applied after the login, when the address is known
    EXPECT_TRUE(spooler.has(foreign));

    // The session's message dialog answers with the count-down's button: Cancel deletes the job.
    const int fresh = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC1"), 3);
    const qsizetype before = screens.messages.size();
    control.controlAllPrinters();
    ASSERT_EQ(screens.messages.size(), before + 1);
    EXPECT_EQ(screens.messages.last(), QStringLiteral("MSG_PRINT_WARNING"));
    EXPECT_FALSE(spooler.has(fresh));
}

TEST_P(SessionPrintTest, SwitchedOffAtTheCounterNoJobIsHeld)
{
    setPrintManagement(QStringLiteral("COLOR1"), 0.5, QStringLiteral("LASER"), 0.1, false);
    addAccount(QStringLiteral("anna"), 10);
    startAndLogin(QStringLiteral("anna"));
    ASSERT_EQ(print.applied.size(), 1);
    PrintJobControl control(clock(), screens, spooler, sessionPrintContext(session()));
    control.applyPrintManagement(print.applied.last());
    EXPECT_FALSE(control.printManagement().active);
    const int job = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC1"));
    control.controlAllPrinters();
    EXPECT_TRUE(spooler.commands.isEmpty());
    EXPECT_TRUE(spooler.has(job));
}

// The login cannot read the print prices: that is never print control switched off. The workstation's jobs are
// held, unasked, and the customer is told why; once the prices are read they are asked about, or let print when the
// counter has switched print control off.
class PrintPricesUnreadTest : public SessionPrintTest {};
INSTANTIATE_TEST_SUITE_P(Backends, PrintPricesUnreadTest,
    ::testing::Values(Database::Backend::SQLite, Database::Backend::PostgreSQL), cafe::test::backendName);

TEST_P(PrintPricesUnreadTest, JobsWaitForThePricesAndAreAskedAboutOnceRead)
{
    addAccount(QStringLiteral("anna"), 10);
    PrintJobControl control(clock(), screens, spooler);
    printControl = &control;
    makeSession();
    control.setContext(sessionPrintContext(session()));
    session().Main();
    const struct {
        const char* name;
        bool active;
        const char* command; // the held job's, once the prices are read
    } cases[] = {{"switched on", true, "cancel"}, {"switched off", false, "resume"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPrintManagement(QStringLiteral("COLOR1"), 0.5, QStringLiteral("LASER"), 0.1, c.active);
        screens.errors.clear();
        screens.messages.clear();
        const int leftover = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC1"));
        db().exec(QStringLiteral("ALTER TABLE Tbl_PrintManagement RENAME TO Tbl_PrintManagementAway"));
        session().doLogin(QStringLiteral("anna"), QStringLiteral("Geheim"));
        ASSERT_TRUE(session().isSessionRunning());
        EXPECT_FALSE(spooler.has(leftover));
        spooler.commands.clear();
        ASSERT_EQ(screens.errors.size(), 1);
        const QString unread = engine::builtInText(QStringLiteral("MSG_PRINT_PRICES_UNREAD"), true);
        EXPECT_TRUE(screens.errors.first().text.startsWith(unread + QStringLiteral("\r\n\r\n")))
            << screens.errors.first().text.toStdString();

        const int job = spooler.addJob(QStringLiteral("COLOR1"), QStringLiteral("PC1"), 3);
        control.controlAllPrinters();
        EXPECT_EQ(spooler.commands, QStringList{QStringLiteral("pause %1").arg(job)});
        // Read again and again failing, told once.
        clock().advance(ClientSession::printManagementRetry);
        control.controlAllPrinters();
        EXPECT_TRUE(screens.messages.isEmpty());
        EXPECT_EQ(screens.errors.size(), 1);
        EXPECT_EQ(spooler.commands, QStringList{QStringLiteral("pause %1").arg(job)});

        db().exec(QStringLiteral("ALTER TABLE Tbl_PrintManagementAway RENAME TO Tbl_PrintManagement"));
        clock().advance(ClientSession::printManagementRetry);
        // The session's message dialog answers with the count-down's button: Cancel deletes the job.
        EXPECT_EQ(screens.messages, c.active ? QStringList{QStringLiteral("MSG_PRINT_WARNING")} : QStringList());
        EXPECT_EQ(spooler.commands.last(), QStringLiteral("%1 %2").arg(QLatin1String(c.command)).arg(job));
        EXPECT_EQ(control.phase(), c.active ? PrintJobControl::Phase::Asking : PrintJobControl::Phase::Off);
        // The failed reads went before: the log-out waits its retry's time first.
        ASSERT_TRUE(session().doLogout());
        clock().advance(ClientSession::retryWait);
        ASSERT_EQ(session().phase(), WorkstationPhase::Phase::Locked);
        spooler.remove(job);
    }
}

} // namespace
} // namespace cafe::client::test
