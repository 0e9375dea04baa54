/*
 * Tests the client configuration dialog against a real database: each case opens it with the
 * stored settings, changes fields, saves and reads the tables back. The prompter is scripted, so
 * an expected message needs its answer queued before the save that raises it. A saved dialog is
 * finished and the cases open a new one, while a refused dialog stays usable and is saved again.
 */
#include "WorkstationFixture.h"

#include "admin/core/modGeneral.h"
#include "admin/lists/SalesLists.h"
#include "admin/workstations/ClientConfig.h"
#include "platform/ObjectFactory.h"
#include "testsupport/LocaleGuard.h"

#include <QSet>


#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

// Gives each test a stored client configuration, a dialog filled from it and a short way to read
// one column back.
class ClientConfigTest : public test::WorkstationEditorTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the call below already needs its database and locator.
        WorkstationEditorTest::SetUp();
        // Settings saved once: without a row the engine's defaults leave the shutdown time empty.
        ASSERT_TRUE(ObjectFactory::createDataAccess(modDataAccess::progId())
                        ->setClientConfig(locator(), 0, QString(), false, QString(), true, QStringLiteral("1"),
                            QStringLiteral("22:30"), QString(), false, 1, false));
    }
    // The dialog as the read command shows it: the stored settings filled in.
    std::unique_ptr<ClientConfig> open()
    {
        // Two fixed printer names stand in for the system's printers, so the expected lists do not
        // depend on the computer running the test.
        auto dialog = std::make_unique<ClientConfig>(services(), QStringList{"Laser", "Tinte"});
        fillClientConfig(data.dbGetClientConfig(), *dialog);
        return dialog;
    }
    // Reads one value without a WHERE clause, which suits tables holding a single settings row.
    // The names go straight into the SQL text, so pass only literals.
    QVariant stored(const char* table, const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(column), QLatin1String(table)));
    }

    // Under the German locale the typed prices use a decimal comma: "0,3" is read as 0.3.
    cafe::test::LocaleGuard locale{"de_DE"};
};

TEST_P(ClientConfigTest, TheTimeListHoldsEveryHalfHourOnceAndThePrintersOfThisComputer)
{
    const QStringList times = ClientConfig::halfHourTimes();
    // 24 hours with two entries each make 48; the ASSERT stops the test before at(1) could reach
    // into a shorter list.
    ASSERT_EQ(times.size(), 48);
    EXPECT_EQ(times.first(), QStringLiteral("00:00"));
    EXPECT_EQ(times.at(1), QStringLiteral("00:30"));
    EXPECT_EQ(times.last(), QStringLiteral("23:30"));
    // A set drops duplicates, so 48 elements again prove that no time occurs twice.
    EXPECT_EQ(QSet<QString>(times.cbegin(), times.cend()).size(), 48);

    const auto dialog = open();
    EXPECT_EQ(dialog->items(QStringLiteral("cboShutDownTime")), times);
    EXPECT_EQ(dialog->items(QStringLiteral("cboColorPrinter")), QStringList({"Laser", "Tinte"}));
    EXPECT_EQ(dialog->items(QStringLiteral("cboBlackWhitePrinter")), QStringList({"Laser", "Tinte"}));
    // The first tab's frame alone, and tab changes show exactly their frame.
    EXPECT_TRUE(dialog->isControlVisible(QStringLiteral("frameDisclaimer")));
    EXPECT_FALSE(dialog->isControlVisible(QStringLiteral("frameIPPhone")));
    // Tabs count from 1, so 5 is the last of the five. Setting the field is enough to change the
    // visible frame.
    dialog->setField(QStringLiteral("TabStrip"), 5);
    EXPECT_TRUE(dialog->isControlVisible(QStringLiteral("frameIPPhone")));
    EXPECT_FALSE(dialog->isControlVisible(QStringLiteral("frameDisclaimer")));
}

TEST_P(ClientConfigTest, TheShutdownOptionIsSavedByItsCodeAndShownByItsNameAfterReopening)
{
    // Case must not matter, and the misspelt last entry shows that unknown text is saved as 2 and
    // comes back as "Restart".
    const struct {
        const char* typed;
        int saved;
        const char* shown;
    } cases[] = {{"logoff", 0, "Logoff"}, {"SHUTDOWN", 1, "Shutdown"}, {"restart", 2, "Restart"},
        {"Shutdwon", 2, "Restart"}};
    for (const auto& c : cases) {
        // A successful save completes the dialog, so each case starts with a new one.
        auto dialog = open();
        dialog->setField(QStringLiteral("cboShutDownOption"), QString::fromLatin1(c.typed));
        dialog->CmdSave_Click();
        EXPECT_TRUE(dialog->completed()) << c.typed;
        EXPECT_EQ(stored("Tbl_ClientConfig", "ShutDownOption").toInt(), c.saved) << c.typed;
        // Read through another new dialog, so the name comes from the stored code and not from the
        // typed text.
        EXPECT_EQ(open()->text(QStringLiteral("cboShutDownOption")), QString::fromLatin1(c.shown)) << c.typed;
    }
    prompter.expectEmpty();
}

TEST_P(ClientConfigTest, TheExtendedDisplayEnablesItsFrameAndItsTextsAreSavedEitherWay)
{
    auto dialog = open();
    EXPECT_FALSE(dialog->isControlEnabled(QStringLiteral("frameExtendedDisplay")));
    // The two option buttons are separate fields, so the test sets both whenever the choice
    // changes.
    dialog->setField(QStringLiteral("optAdvanced"), true);
    dialog->setField(QStringLiteral("optStandard"), false);
    EXPECT_TRUE(dialog->isControlEnabled(QStringLiteral("frameExtendedDisplay")));
    // The apostrophe would end a quoted SQL literal, and the umlaut and the paragraph sign show
    // that characters beyond ASCII survive storing.
    dialog->setField(QStringLiteral("txtConfigString"), QStringLiteral("$ EUR für § Min. bei O'Neill"));
    dialog->setField(QStringLiteral("optStandard"), true);
    dialog->setField(QStringLiteral("optAdvanced"), false);
    EXPECT_FALSE(dialog->isControlEnabled(QStringLiteral("frameExtendedDisplay")));
    // Disabling the frame must not empty the box inside it.
    EXPECT_EQ(dialog->text(QStringLiteral("txtConfigString")), QStringLiteral("$ EUR für § Min. bei O'Neill"));
    // This name is not among the two printers offered: a typed printer is accepted and stored as
    // it is.
    dialog->setField(QStringLiteral("cboColorPrinter"), QStringLiteral("Drucker am Platz 3"));
    dialog->CmdSave_Click();
    EXPECT_TRUE(dialog->completed());
    // Saved although the standard display is chosen at this point.
    EXPECT_EQ(stored("Tbl_ClientConfig", "RateDisplayString").toString(), QStringLiteral("$ EUR für § Min. bei O'Neill"));
    EXPECT_EQ(stored("Tbl_PrintManagement", "ColorPrinterName").toString(), QStringLiteral("Drucker am Platz 3"));
    prompter.expectEmpty();
}

TEST_P(ClientConfigTest, AFreshCafeSavesWithoutAShutdownTimeWhileTheShutdownIsOffAndNamesTheBoxWhileItIsOn)
{
    // Removes the row SetUp stored, so the dialog meets a café that has never saved its settings.
    db().exec(QStringLiteral("DELETE FROM Tbl_ClientConfig"));
    db().exec(QStringLiteral("DELETE FROM Tbl_PrintManagement"));
    auto dialog = open();
    ASSERT_EQ(dialog->text(QStringLiteral("cboShutDownTime")), QString());
    dialog->setField(QStringLiteral("txtColorPagePrice"), QStringLiteral("0,3"));
    // With the shutdown switched on, the empty time becomes an error.
    dialog->setField(QStringLiteral("chkAutoShutDown"), true);
    prompter.answer(Answer::Ok);
    dialog->CmdSave_Click();
    EXPECT_FALSE(dialog->completed());
    // Only the start is compared: the box's name must lead the message, and the rest of the
    // wording is left open.
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Shutdown Uhrzeit: ")))
        << prompter.lastQuestion().text.toStdString();
    // The count covers both tables: the valid page price must not be stored either when the time
    // is refused.
    for (const char* table : {"Tbl_ClientConfig", "Tbl_PrintManagement"})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0)
            << table;

    // The same dialog goes on after the refusal, with the price still in its box. With the
    // shutdown off, the empty time is allowed.
    dialog->setField(QStringLiteral("chkAutoShutDown"), false);
    dialog->CmdSave_Click();
    EXPECT_TRUE(dialog->completed());
    // A missing time is stored as NULL, not as an empty text.
    EXPECT_TRUE(stored("Tbl_ClientConfig", "ShutDownAt").isNull());
    // The price is compared as a floating-point number, hence the small tolerance.
    EXPECT_NEAR(stored("Tbl_PrintManagement", "ColorPagePrice").toDouble(), 0.3, 1e-9);
    prompter.expectEmpty();
}

TEST_P(ClientConfigTest, APagePriceThatIsNoNumberIsNamedAndNothingIsStored)
{
    auto dialog = open();
    // Stores known prices first, so the later check can tell an untouched table from a changed
    // one.
    dialog->setField(QStringLiteral("txtColorPagePrice"), QStringLiteral("0,5"));
    dialog->setField(QStringLiteral("txtBWPagePrice"), QStringLiteral("0,1"));
    dialog->CmdSave_Click();
    ASSERT_TRUE(dialog->completed());

    dialog = open();
    // A valid change to the client settings goes along with the bad price. It shows that the
    // prices are checked before the client settings are written, not just before the print
    // settings.
    dialog->setField(QStringLiteral("txtShutDownWarning"), QStringLiteral("Gleich ist Schluss"));
    dialog->setField(QStringLiteral("txtColorPagePrice"), QStringLiteral("abc"));
    dialog->setField(QStringLiteral("txtBWPagePrice"), QStringLiteral("0,2"));
    prompter.answer(Answer::Ok);
    dialog->CmdSave_Click();
    EXPECT_FALSE(dialog->completed());
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Preis pro Seite Farbe: ")))
        << prompter.lastQuestion().text.toStdString();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    // The refused text stays in its box for the user to correct.
    EXPECT_EQ(dialog->text(QStringLiteral("txtColorPagePrice")), QStringLiteral("abc"));
    EXPECT_NE(stored("Tbl_ClientConfig", "ShutDownWarning").toString(), QStringLiteral("Gleich ist Schluss"));
    // Still the 0.1 of the first save, not the valid 0.2 typed beside the bad price.
    EXPECT_NEAR(stored("Tbl_PrintManagement", "BWPagePrice").toDouble(), 0.1, 1e-9);
    prompter.expectEmpty();
}

TEST_P(ClientConfigTest, ALevelThatMayNotSaveSeesTheStoredValuesAndIsRefused)
{
    auto dialog = open();
    // Each pair of backslashes in the source is one in the text, so the path begins with two, as a
    // network path does.
    dialog->setField(QStringLiteral("txtDisclaimer"), QStringLiteral("\\\\server\\disclaimer.html"));
    dialog->CmdSave_Click();
    ASSERT_TRUE(dialog->completed());

    // Lowers the rights only now, because the first save had to succeed.
    ModGlobal::setLoggedInSecurityLevel(4);
    dialog = open();
    // Reading is still allowed at this level; only the save below is refused.
    EXPECT_EQ(dialog->text(QStringLiteral("txtDisclaimer")), QStringLiteral("\\\\server\\disclaimer.html"));
    dialog->setField(QStringLiteral("txtDisclaimer"), QStringLiteral("anders"));
    prompter.answer(Answer::Ok);
    dialog->CmdSave_Click();
    EXPECT_FALSE(dialog->completed());
    EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
    // The path of the first save is still stored, so the refusal came before any write to this
    // column.
    EXPECT_EQ(stored("Tbl_ClientConfig", "DisclaimerPage").toString(), QStringLiteral("\\\\server\\disclaimer.html"));
    prompter.expectEmpty();
}

TEST_P(ClientConfigTest, CancellingTheDisclaimerFileDialogKeepsThePath)
{
    auto dialog = open();
    dialog->setField(QStringLiteral("txtDisclaimer"), QStringLiteral("alt.html"));
    // The first browse is cancelled and the second gets a file, so one dialog shows both outcomes.
    prompter.cancel();
    dialog->cmdFileBrowse_Click();
    EXPECT_EQ(dialog->text(QStringLiteral("txtDisclaimer")), QStringLiteral("alt.html"));
    prompter.answerFile(QStringLiteral("/srv/cafe/disclaimer.html"));
    dialog->cmdFileBrowse_Click();
    EXPECT_EQ(dialog->text(QStringLiteral("txtDisclaimer")), QStringLiteral("/srv/cafe/disclaimer.html"));
}

// Cases written with TEST_P run only once their suite is instantiated, which this line does.
CAFE_ENGINE_TEST_SUITE(ClientConfigTest);

} // namespace
} // namespace cafe::admin
