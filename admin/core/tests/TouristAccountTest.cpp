#include "OperationsFixture.h"

#include "admin/core/KeyedWrite.h"
#include "admin/core/AdminSettings.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/TouristAccount.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"
#include "common/RecordString.h"
#include "engine/Registration.h"
#include "testsupport/LocaleGuard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RecordingTicketPrinter.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

using test::RecordingEngine;
using Line = cafe::test::RecordingTicketPrinter::Line;

// A TouristAccountRecord: ID, user ID, computer ID, last name, first name, user name, root cafe, password,
// type, amount, computer name, logged in, last login, expiry, phone calls.
QString touristRecord(const QString& expiry, const QString& phone = QStringLiteral("True"))
{
    // The amount in the record is "0", so the 5,00 € that the dialog shows must come from the
    // minimum amount scripted in SetUp and not from the record.
    return RecordString::join({"42", "41", "0", "Tourist7CC", "Tourist7CC", "Tourist7CC", "CC", "", "DYNAMIC", "0",
        "", "False", "", expiry, phone});
}

// Sets up a guest with account 42 and user 41. The record from touristRecord and the scripted
// getAccountByID answer carry the same two numbers, so later checks can recognise the account in
// engine calls.
class TouristAccountTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        OperationsFixture::SetUp();
        RecordingEngine::script().results.insert("getTouristMinimumAmount", 5.0);
        ModGlobal::setCurrentAccountID(42);
        ModGlobal::setCurrentUserID(41);
        // Used by the flat rate test: 3.0 divided by 60 is the 0.05 expected there when the engine
        // gives no minutes.
        ModGlobal::setMaximumRate(3.0);
        // The account as the guest generation stored it: ID, user ID, computer ID, last name, first name, user
        // name, root cafe, password, type, amount, computer, logged in, last login, expiry, last computer, phone
        // calls, enabled, rate.
        RecordingEngine::script().results.insert("getAccountByID",
            QStringList{RecordString::join({"42", "41", "0", "Tourist7CC", "Tourist7CC", "Tourist7CC", "CC", "",
                "DYNAMIC", "0", "", "False", "", "", "", "True", "True", "0"})});
        // The payment dialog books what it was handed, with cash.
        dialogs.onLoad = [this](test::RecordingDialog& d) {
            // Other dialogs pass through untouched; just the payment dialog gets something to do
            // while it is open.
            if (d.formName() == QLatin1String("frmPaymentMode"))
                d.whileModal = [this, &d] {
                    KeyedWrite payment; // the dialog's own
                    // The outcome of the booking becomes the outcome of the dialog, so a refused
                    // booking counts as a dialog that was not completed. d.topUp carries the
                    // pending account change, which is how the account and its payment reach the
                    // engine in one call.
                    d.completes = data.dbProcessPaymentForAccount(
                        modDataAccess::PaidBy{ModGlobal::getLoggedInEmployeeID(), 0, 0, ModGlobal::getCurrentAccountID()},
                        payment, d.fields.value("amount").toDouble(), QStringLiteral("Bar"), false, d.topUp);
                };
        };
    }

    // The dialog as the guest generation opens it.
    std::unique_ptr<TouristAccountDialog> open(const QString& expiry = QStringLiteral("15.03.2026 10:30:00"))
    {
        auto d = std::make_unique<TouristAccountDialog>(
            TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        // The record's password is empty, so the one that the stored account and the ticket must
        // show is set by hand after the filling.
        EXPECT_EQ(fillTouristAccount({touristRecord(expiry)}, *d, prompter, data), FillOutcome::Filled);
        d->setField("txtPassword", "K7P2XB");
        d->show(true);
        return d;
    }
};

TEST_F(TouristAccountTest, FillerShowsTheLastValidDayAndTheMinimumAmount)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // The shown day is the day before the stored expiry, across the end of a month and of a year:
    // 01.01.2027 00:00:01 gives 31.12.2026. The time of day plays no part, and an empty expiry
    // stays empty.
    for (const Case& c : {Case{"15.03.2026 10:30:00", "14.03.2026"}, Case{"01.05.2026", "30.04.2026"},
             Case{"01.01.2027 00:00:01", "31.12.2026"}, Case{"", ""}}) {
        SCOPED_TRACE(c.stored);
        test::RecordingDialog d("frmTouristAccount");
        // Set to true beforehand, so the false expected below can only come from the record's
        // "False".
        d.fields.insert("chkAllowPhoneCalls", true);
        ASSERT_EQ(fillTouristAccount({touristRecord(QString::fromLatin1(c.stored), "False")}, d, prompter, data),
            FillOutcome::Filled);
        EXPECT_EQ(d.fields.value("txtExpiryDate").toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d.fields.value("txtUserName").toString(), "Tourist7CC");
        EXPECT_EQ(d.fields.value("txtRootCafe").toString(), "CC");
        EXPECT_EQ(d.fields.value("txtAccountAmount").toString(), QStringLiteral("5,00 €"));
        // The amount is also handed over as a number, beside the formatted text in the field.
        EXPECT_EQ(d.loaded, 5.0);
        EXPECT_FALSE(d.fields.value("chkAllowPhoneCalls").toBool());
    }
}

TEST_F(TouristAccountTest, FillerWithAnUnreadableExpiryWritesNothing)
{
    test::RecordingDialog d("frmTouristAccount");
    EXPECT_EQ(fillTouristAccount({touristRecord("kein Datum")}, d, prompter, data), FillOutcome::Failed);
    // No field at all is written, so a bad date cannot leave a half-filled dialog behind.
    EXPECT_TRUE(d.fields.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."});
    // No record is a separate outcome from a record that cannot be read.
    EXPECT_EQ(fillTouristAccount({}, d, prompter, data), FillOutcome::Empty);
}

TEST_F(TouristAccountTest, OkStoresTheAccountWithTheExpiryOneDayLater)
{
    ModGlobal::setLoggedInSecurityLevel(4);
    // The expiry goes both ways here: stored 01.04.2026, shown as 31.03.2026, and stored again as
    // 01.04.2026. Without the day added on saving, a guest would lose one day with each save.
    auto d = open(QStringLiteral("01.04.2026 12:00:00")); // shown as 31.03.2026
    EXPECT_EQ(panels.panels[2], TouristAccountDialog::activateText());
    EXPECT_EQ(d->field("lblMessage").toString(), TouristAccountDialog::activateText());
    // The amount is typed with decimal comma and currency sign and must arrive as 12.5.
    d->setField("txtAccountAmount", "12,50 €");
    // Key 13 is Enter. cmdOK_Click is not called in this test, so the key alone has to store the
    // account.
    d->txtAccountAmount_KeyPress(13);
    // Stored by the payment's booking, with the payment.
    const auto update = callsOf("changeAccountAs");
    // Exactly one call. The ASSERT also protects the access to update[0] below.
    ASSERT_EQ(update.size(), 1u);
    const QVariantList& a = update[0].args;
    EXPECT_EQ(a.at(0).toInt(), 4);
    EXPECT_EQ(a.at(2).toInt(), 42);
    EXPECT_EQ(a.at(4).toString(), "Tourist7CC");
    EXPECT_EQ(a.at(5).toString(), "K7P2XB");
    EXPECT_EQ(a.at(6).toDouble(), 12.5);
    EXPECT_EQ(a.at(7).toString(), "DYNAMIC");
    EXPECT_EQ(a.at(8).toDouble(), 0.0);
    EXPECT_EQ(a.at(13).toString(), "01.04.2026");
    // The payment form and the paid amount travel in the same engine call as the account data,
    // which is why no separate processPaymentForAccount is expected.
    EXPECT_EQ(a.at(14).toString(), "Bar");
    EXPECT_EQ(a.at(15).toDouble(), 12.5);
    EXPECT_TRUE(callsOf("processPaymentForAccount").empty());
    // Not level 0: straight into the payment dialog, no question.
    EXPECT_TRUE(prompter.asked.empty());
    ASSERT_NE(dialogs.get("frmPaymentMode"), nullptr);
    EXPECT_EQ(dialogs.get("frmPaymentMode")->action, "PayAccount");
    EXPECT_EQ(dialogs.get("frmPaymentMode")->fields.value("amount").toDouble(), 12.5);
    EXPECT_TRUE(panels.panels[2].isEmpty()) << "emptied at unload";
}

TEST_F(TouristAccountTest, FlatGuestsTakeTheRateOfTheirPriceStep)
{
    // With this setting at 1 the account is stored as FLAT with a rate; in the test before,
    // without it, the type was DYNAMIC and the rate 0.
    AdminSettings::writeTouristAccountAlwaysFlatRate(1);
    ModGlobal::setLoggedInSecurityLevel(2);
    struct Case {
        double minutes;
        double rate;
    };
    // An amount of 10 for 100 minutes gives 10 / 100 = 0.1. With 0 minutes that division is
    // impossible, and the rate becomes the maximum rate of 3.0 divided by 60, which is 0.05.
    for (const Case& c : {Case{100, 0.1}, Case{0, 0.05}}) {
        // at(0) below reads the first recorded call; without the clearing, the second round would
        // check the call of the first.
        RecordingEngine::script().calls.clear();
        RecordingEngine::script().results.insert("getTimeForRate", c.minutes);
        auto d = open();
        d->setField("txtAccountAmount", "10");
        d->cmdOK_Click();
        const QVariantList a = callsOf("changeAccountAs").at(0).args;
        EXPECT_EQ(a.at(7).toString(), "FLAT");
        EXPECT_DOUBLE_EQ(a.at(8).toDouble(), c.rate);
        EXPECT_EQ(callsOf("getTimeForRate").at(0).args.at(1).toDouble(), 10.0);
    }
}

TEST_F(TouristAccountTest, AnAmountThatIsNoNumberStoresAndPrintsNothing)
{
    auto d = open();
    d->setField("txtAccountAmount", "abc");
    d->cmdOK_Click();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().at(0).startsWith(QStringLiteral("Betrag: \"abc\" ist kein Betrag")));
    EXPECT_EQ(prompter.asked[0].icon, Icon::Critical);
    // The amount is checked before anything is stored or printed, and the dialog stays open so
    // that it can be corrected.
    EXPECT_TRUE(callsOf("changeAccountAs").empty());
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(TouristAccountTest, AFailedStorePrintsNoTicket)
{
    // The refusal sits on the engine call that both ways end in: through the payment dialog when
    // the answer is Yes, and directly when it is No.
    RecordingEngine::script().failures.insert("changeAccountAs", {100, "Der Username existiert bereits."});
    struct Case {
        const char* name;
        Answer pay;
        bool staysOpen;
    };
    for (const Case& c : {Case{"with its payment", Answer::Yes, true}, Case{"unpaid", Answer::No, true}}) {
        SCOPED_TRACE(c.name);
        prompter.asked.clear();
        // Level 0 is what brings up the payment question; at other levels the scripted answer
        // would go unused and both rows would take the same way.
        ModGlobal::setLoggedInSecurityLevel(0);
        prompter.answers = {c.pay};
        auto d = open();
        d->cmdOK_Click();
        // The question comes first at this level, so the refusal is looked for at the end of the
        // texts.
        EXPECT_EQ(prompter.texts().last(), "Der Username existiert bereits.");
        EXPECT_TRUE(printer.documents.empty());
        EXPECT_EQ(d->isVisible(), c.staysOpen);
    }
}

TEST_F(TouristAccountTest, TheTicketLinesWithTheirFonts)
{
    AdminSettings::writeTouristInfoHeader("Willkommen im Cafe Central");
    AdminSettings::writeTouristInfoFooter("Danke!");
    AdminSettings::writeTicketPrinter("Kasse");
    ModGlobal::setLoggedInSecurityLevel(2);
    auto d = open();
    d->setField("txtAccountAmount", "5,00 €");
    d->cmdOK_Click();
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_EQ(printer.documents[0].printer, "Kasse");
    // The order and the font of each line count. The logo command goes out as a line without text
    // before the header, and the expiry printed is the last valid day, 14.03.2026, not the stored
    // 15.03.2026.
    const std::vector<Line> expected{
        {"", "Arial", 10, false, ticketLogoCommand()},
        {"Willkommen im Cafe Central", "Arial", 12, true, {}},
        {"", "Arial", 12, true, {}},
        {"Username:  Tourist7CC", "Virtue", 14, true, {}},
        {"Password:  K7P2XB", "Virtue", 14, true, {}},
        {"", "Virtue", 14, true, {}},
        {"Expiration:  14.03.2026", "Arial", 12, false, {}},
        {QStringLiteral("Amount:      5,00 €"), "Arial", 12, false, {}},
        {"", "Arial", 12, false, {}},
        {"Danke!", "Arial", 12, false, {}},
    };
    EXPECT_EQ(printer.documents[0].lines, expected);
    EXPECT_EQ(ticketLogoCommand(), QByteArray::fromHex("1b1c700100"));
    // A printer that is given pages gets no logo command, neither as bytes nor as text.
    printer.rawQueue = false;
    auto paged = open();
    paged->setField("txtAccountAmount", "5,00 €");
    paged->cmdOK_Click();
    ASSERT_EQ(printer.documents.size(), 2u);
    // The header comes first now, so the logo line is left out completely and no empty line
    // remains in its place.
    EXPECT_EQ(printer.documents[1].lines.front().text, "Willkommen im Cafe Central");
    // The saved font comes back.
    EXPECT_EQ(printer.name, "Arial");
    // The last ticket line was printed in size 12, so the 10 shows that the font from before the
    // ticket was put back.
    EXPECT_EQ(printer.size, 10);
    EXPECT_FALSE(printer.bold);
}

TEST_F(TouristAccountTest, TicketWithoutLogoHeaderOrFooterAndNoTicketWhenNotAsked)
{
    ModGlobal::setLoggedInSecurityLevel(2);
    AdminSettings::writeTicketPrinter("kasse"); // another case: no match, the current printer prints
    auto d = open();
    d->setField("chkPrintLogo", false);
    d->cmdOK_Click();
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_EQ(printer.documents[0].printer, "");
    EXPECT_EQ(printer.documents[0].lines.front().text, "Username:  Tourist7CC");
    // Five of the ten lines of the full ticket remain: user name, password, a blank line, expiry
    // and amount. The logo, the header, the footer and the blank line beside each of those two
    // texts are gone.
    EXPECT_EQ(printer.documents[0].lines.size(), 5u);

    auto second = open();
    second->setField("chkPrintInfo", false);
    second->cmdOK_Click();
    // The count is still the one from the first dialog, so the second stored its account without
    // printing.
    EXPECT_EQ(printer.documents.size(), 1u);
}

TEST_F(TouristAccountTest, OnlyLevelZeroIsAskedForThePayment)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    prompter.answers = {Answer::No};
    auto d = open();
    d->cmdOK_Click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, modOperations::topUpPaymentQuestionText());
    EXPECT_EQ(prompter.asked[0].icon, Icon::Question);
    // After No the payment dialog is not even created, while Yes creates and shows it.
    EXPECT_EQ(dialogs.get("frmPaymentMode"), nullptr);

    prompter.answers = {Answer::Yes};
    auto again = open();
    again->cmdOK_Click();
    EXPECT_TRUE(dialogs.get("frmPaymentMode")->shown);
}

TEST_F(TouristAccountTest, AbbrechenDeletesAccountAndCustomerForGood)
{
    AdminSettings::writeBalanceDelete(true);
    ModGlobal::setLoggedInSecurityLevel(4);
    auto d = open();
    d->cmdCancel_Click();
    const QStringList methods = RecordingEngine::script().methods();
    ASSERT_EQ(callsOf("deleteAccountAs").size(), 1u);
    EXPECT_EQ(callsOf("deleteAccountAs")[0].args.at(2).toInt(), 42);
    // The fourth argument must be false although BalanceDelete was set to true above, so
    // cancelling does not follow that setting.
    EXPECT_FALSE(callsOf("deleteAccountAs")[0].args.at(3).toBool());
    // The account has to go before its user. A missing deleteUser call gives index -1 and fails
    // the comparison too.
    EXPECT_GT(methods.lastIndexOf(QRegularExpression("deleteUser.*")), methods.indexOf("deleteAccountAs"));
    EXPECT_TRUE(prompter.asked.empty());

    // A level without the rights sees the refusal twice and the guest stays.
    RecordingEngine::script().calls.clear();
    // At this level both deletions are turned down before they reach the engine. The recorded
    // calls were cleared just before, so the empty list below speaks for this dialog alone.
    ModGlobal::setLoggedInSecurityLevel(8);
    auto refused = open();
    refused->cmdCancel_Click();
    EXPECT_EQ(prompter.texts(), QStringList({modGeneral::actionDeniedText(), modGeneral::actionDeniedText()}));
    EXPECT_TRUE(callsOf("deleteAccountAs").empty());
}

} // namespace
} // namespace cafe::admin
