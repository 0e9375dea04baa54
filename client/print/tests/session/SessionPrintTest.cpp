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

} // namespace
} // namespace cafe::client::test
