#include "CounterDialogFixture.h"

#include "admin/core/KeyedWrite.h"
#include "admin/customers/NewAccount.h"
#include "admin/lists/DialogForm.h"
#include "admin/lists/PeopleFillers.h"
#include "admin/windows/frmNewAccount.h"
#include "admin/sales/PaymentMode.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/PausedPgServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace cafe::admin {
namespace {

using cafe::test::EngineTest;

class AccountEditorTest : public test::CounterDialogTest {
protected:
    void SetUp() override
    {
        CounterDialogTest::SetUp();
        insertRow(QStringLiteral("Tbl_PaymentForms"), {{"PaymentForm", "Bar"}});
        // The payment dialog books what it is handed in cash; while it is open, the test may look at the books.
        dialogs.onLoad = [this](test::RecordingDialog& d) {
            if (d.formName() == QLatin1String("frmPaymentMode"))
                d.whileModal = [this, &d] {
                    if (whilePaying)
                        whilePaying();
                    KeyedWrite payment; // the dialog's own
                    d.completes = data.dbProcessPaymentForAccount(
                        modDataAccess::PaidBy{ModGlobal::getLoggedInEmployeeID(), 0, 0, ModGlobal::getCurrentAccountID()}, payment,
                        d.fields.value("amount").toDouble(), QStringLiteral("Bar"), false, d.topUp);
                };
        };
    }
    // The editor for `action` in cafe CC, before the counter activates it.
    std::unique_ptr<NewAccount> made(const QString& action)
    {
        auto a = std::make_unique<NewAccount>(presenterServices(), operations, data, clock());
        a->setAction(action);
        a->setField(QStringLiteral("txtRootCafe"), QStringLiteral("CC"));
        return a;
    }
    // A new account's window, its user name typed, and its money box.
    struct NewAccountWindow {
        explicit NewAccountWindow(std::unique_ptr<NewAccount> made)
            : presenter(std::move(made)), window(*presenter),
              money(window.findChild<QLineEdit*>(QStringLiteral("txtAddAmount")))
        {
        }
        std::unique_ptr<NewAccount> presenter;
        frmNewAccount window;
        QLineEdit* money;
    };
    std::unique_ptr<NewAccountWindow> newAccountWindow(const QString& userName)
    {
        auto presenter = made(QStringLiteral("CreateAccount"));
        presenter->setField(QStringLiteral("txtUserName"), userName);
        return std::make_unique<NewAccountWindow>(std::move(presenter));
    }
    std::unique_ptr<NewAccount> editor(const QString& action)
    {
        auto a = made(action);
        a->Form_Activate();
        return a;
    }
    // An account of 5.00 on the books, as the editor opens it.
    std::unique_ptr<NewAccount> existing(double amount = 5.0, const QDateTime& expiring = {})
    {
        const qint64 id = insertRow(QStringLiteral("Tbl_Accounts"),
            {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"PassWord", ""}, {"AccountType", "DYNAMIC"},
                {"AccountAmount", amount}, {"CurrentRate", 0}, {"LoggedIn", false}, {"Enabled", true},
                {"AllowPhoneCalls", false}, {"DateExpiring", expiring.isValid() ? QVariant(expiring) : QVariant()}});
        ModGlobal::setCurrentAccountID(int(id));
        return opened();
    }
    // The editor as the counter opens it on the current account: filled from the books.
    std::unique_ptr<NewAccount> opened()
    {
        auto a = editor(QStringLiteral("EditAccount"));
        PresenterForm form(*a);
        EXPECT_EQ(fillAccount(data.dbGetAccountByID(ModGlobal::getCurrentAccountID()), form, clock()), FillOutcome::Filled);
        a->Form_Activate();
        return a;
    }
    QVariant stored(const char* column, const char* name = "anna")
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Tbl_Accounts WHERE UserName = ? AND RootCafe = 'CC'")
                               .arg(QString::fromLatin1(column)),
            {QString::fromLatin1(name)});
    }
    void flat(NewAccount& a)
    {
        a.setField(QStringLiteral("txtAccountType"), QStringLiteral("Flat"));
        a.txtAccountType_Click();
    }

    // Runs while the payment dialog is open, before it books.
    std::function<void()> whilePaying;
};

TEST_P(AccountEditorTest, TimeIsPricedAtItsStepOrAtTheMaximumRate)
{
    addRow(QStringLiteral("Tbl_ProgressiveRate"), {{"Time", 30}, {"Money", 2.0}});
    auto a = editor(QStringLiteral("CreateAccount"));
    flat(*a);
    a->cmdPlus_Click();
    EXPECT_EQ(a->text(QStringLiteral("txtAmount")), Regional::currencyText(2.0));
    EXPECT_EQ(a->text(QStringLiteral("txtTotalTime")), "00:30:00");
    a->cmdPlus_Click();
    EXPECT_EQ(a->text(QStringLiteral("txtAmount")), Regional::currencyText(3.0)) << "60 minutes at 0.05";
    a->cmdMinusOneHour_Click();
    a->cmdMinusOneHour_Click();
    EXPECT_EQ(a->text(QStringLiteral("txtAddMinutes")), "0") << "not below no minutes";
    a->cmdSubtract10h_Click();
    EXPECT_EQ(a->text(QStringLiteral("txtAddMinutes")), "-600");
    EXPECT_EQ(a->text(QStringLiteral("txtAmount")), Regional::currencyText(-30.0));
}

TEST_P(AccountEditorTest, MoneyStepsByHalfTheMaximumHourlyRateAndNotBelowNothing)
{
    auto a = editor(QStringLiteral("CreateAccount"));
    a->CmdAmountPlus_Click();
    EXPECT_EQ(a->text(QStringLiteral("txtAddAmount")), "1,5");
    EXPECT_EQ(a->text(QStringLiteral("txtAmount")), Regional::currencyText(1.5));
    for (const auto& [before, after] : {std::pair{"1,00", "1,00"}, std::pair{"2,00", "0,5"}}) {
        a->setField(QStringLiteral("txtAddAmount"), QString::fromUtf8(before));
        a->cmdAmountMinus_Click();
        EXPECT_EQ(a->text(QStringLiteral("txtAddAmount")), QString::fromUtf8(after));
    }
}

TEST_P(AccountEditorTest, TheStoredRateFollowsTheType)
{
    struct Case {
        const char* name;
        const char* type;
        const char* minutes;
        double total;
        double rate;
    };
    for (const Case& c : {Case{"none", "Flat", "0", 2.0, 0.05}, Case{"ninety", "Flat", "90", 4.5, 0.05},
             Case{"dyn", "Dynamic", "90", 4.5, 0.0}}) {
        auto a = editor(QStringLiteral("CreateAccount"));
        a->setField(QStringLiteral("txtUserName"), QString::fromLatin1(c.name));
        if (QLatin1String(c.type) == QLatin1String("Flat"))
            flat(*a);
        a->setField(QStringLiteral("txtMinutes"), QString::fromLatin1(c.minutes));
        a->setField(QStringLiteral("txtAmount"), Regional::currencyText(c.total));
        prompter.answer(Answer::No); // the payment question
        a->CmdSave_Click();
        EXPECT_NEAR(stored("CurrentRate", c.name).toDouble(), c.rate, 1e-9) << c.name;
        EXPECT_EQ(stored("AccountType", c.name).toString(), QString::fromLatin1(c.type).toUpper()) << c.name;
    }
}

// An empty flat account whose rate is not the cafe's maximum shows no minutes; an hour booked onto it takes the
// rate of that hour.
TEST_P(AccountEditorTest, MinutesBookedOntoAnEmptyFlatAccountSetItsRate)
{
    const qint64 id = insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountType", "FLAT"}, {"AccountAmount", 0.0},
            {"CurrentRate", 0.04}, {"LoggedIn", false}, {"Enabled", true}});
    ModGlobal::setCurrentAccountID(int(id));
    ModGlobal::setLoggedInSecurityLevel(4);
    auto a = opened();
    a->cmdPlusOneHour_Click();
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 3.0);
    EXPECT_NEAR(stored("CurrentRate").toDouble(), 0.05, 1e-9);
}

// Minutes typed into "Zeit hinzufügen" and saved by Enter are booked as the buttons book them: they had been left
// out of the total, and the account was saved without the time.
TEST_P(AccountEditorTest, MinutesTypedToAddAreBookedOntoAFlatAccount)
{
    const qint64 id = insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountType", "FLAT"}, {"AccountAmount", 0.0},
            {"CurrentRate", 0.05}, {"LoggedIn", false}, {"Enabled", true}});
    ModGlobal::setCurrentAccountID(int(id));
    ModGlobal::setLoggedInSecurityLevel(4);
    auto a = opened();
    a->setField(QStringLiteral("txtAddMinutes"), QStringLiteral("6"));
    a->setField(QStringLiteral("txtAddMinutes"), QStringLiteral("60"));
    EXPECT_EQ(a->text(QStringLiteral("txtMinutes")), QStringLiteral("60"));
    EXPECT_EQ(a->text(QStringLiteral("txtTotalTime")), QStringLiteral("01:00:00"));
    a->cmdPlus_Click();
    EXPECT_EQ(a->text(QStringLiteral("txtMinutes")), QStringLiteral("90")) << "the buttons step on from what was typed";
    a->setField(QStringLiteral("txtAddMinutes"), QStringLiteral("60"));
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 3.0);
}

TEST_P(AccountEditorTest, CreateStoresTheBoxesAndPaysAfterTheQuestion)
{
    ModGlobal::setCurrentUserID(0);
    auto a = editor(QStringLiteral("CreateAccount"));
    a->setField(QStringLiteral("txtUserName"), QStringLiteral("neu"));
    a->setField(QStringLiteral("txtPassWord"), QStringLiteral("geheim"));
    a->setField(QStringLiteral("txtLastComputer"), QStringLiteral("PC7"));
    a->setField(QStringLiteral("chkAllowPhoneCalls"), true);
    a->setField(QStringLiteral("chkEnabled"), true);
    a->setField(QStringLiteral("txtAddAmount"), QStringLiteral("4"));
    prompter.answer(Answer::Yes);
    a->CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, NewAccount::paymentQuestionText());
    EXPECT_DOUBLE_EQ(stored("AccountAmount", "neu").toDouble(), 4.0);
    EXPECT_EQ(stored("LastComputer", "neu").toString(), "PC7");
    EXPECT_TRUE(stored("AllowPhoneCalls", "neu").toBool());
    EXPECT_TRUE(stored("Enabled", "neu").toBool());
    EXPECT_EQ(ModGlobal::getCurrentAccountID(), stored("ID", "neu").toInt());
    test::RecordingDialog* payment = dialogs.get("frmPaymentMode");
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->action, "PayAccount");
    EXPECT_DOUBLE_EQ(payment->fields.value("amount").toDouble(), 4.0);
    EXPECT_TRUE(a->completed());
}

// The customer at the door logs in with the account just made, as with a guest account: it starts active.
TEST_P(AccountEditorTest, ANewAccountStartsActive)
{
    ModGlobal::setCurrentUserID(0);
    auto a = editor(QStringLiteral("CreateAccount"));
    EXPECT_TRUE(a->isChecked(QStringLiteral("chkEnabled")));
    a->setField(QStringLiteral("txtUserName"), QStringLiteral("neu"));
    a->setField(QStringLiteral("txtPassWord"), QStringLiteral("geheim"));
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed());
    EXPECT_TRUE(stored("Enabled", "neu").toBool());
}

TEST_P(AccountEditorTest, ANameHeldInAnotherCafeStillBooksTheNewAccount)
{
    insertRow(QStringLiteral("Tbl_Accounts"), {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "ZZ"},
                                                  {"AccountType", "DYNAMIC"}, {"AccountAmount", 1.0}});
    ModGlobal::setLoggedInSecurityLevel(4);
    auto a = editor(QStringLiteral("CreateAccount"));
    a->setField(QStringLiteral("txtUserName"), QStringLiteral("anna"));
    a->setField(QStringLiteral("txtAddAmount"), QStringLiteral("2"));
    a->CmdSave_Click();
    EXPECT_EQ(ModGlobal::getCurrentAccountID(), stored("ID").toInt());
    ASSERT_NE(dialogs.get("frmPaymentMode"), nullptr) << "level 4 pays without a question";
}

TEST_P(AccountEditorTest, ThePaymentTakesTheDifferenceOnlyWhenTheBalanceChanged)
{
    struct Case {
        double total;
        int level;
        bool asked;
        bool pays;
        double handed;
    };
    for (const Case& c : {Case{5.0, 0, false, false, 0}, Case{3.0, 0, true, true, -2.0}, Case{3.0, 0, true, false, 0},
             Case{7.5, 4, false, true, 2.5}}) {
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        dialogs.loaded.clear();
        ModGlobal::setLoggedInSecurityLevel(c.level);
        auto a = existing(5.0);
        a->setField(QStringLiteral("txtAmount"), Regional::currencyText(c.total));
        const int asked = int(prompter.questions().size());
        if (c.asked)
            prompter.answer(c.pays ? Answer::Yes : Answer::No);
        a->CmdSave_Click();
        EXPECT_EQ(int(prompter.questions().size()) - asked, c.asked ? 1 : 0) << c.total << c.level;
        EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), c.total);
        test::RecordingDialog* payment = dialogs.get("frmPaymentMode");
        EXPECT_EQ(payment != nullptr, c.pays) << c.total << c.level;
        if (payment) {
            EXPECT_DOUBLE_EQ(payment->fields.value("amount").toDouble(), c.handed);
        }
    }
}

// A DYNAMIC account holds the cafe rate its session logged in at, which the counter's list prices its time by.
TEST_P(AccountEditorTest, ATopUpDuringADynamicSessionKeepsTheRateOfItsLogin)
{
    const qint64 id = insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountType", "DYNAMIC"}, {"AccountAmount", 5.0},
            {"CurrentRate", 0.04}, {"LoggedIn", true}, {"LastComputer", "PC1"}, {"Enabled", true}});
    ModGlobal::setCurrentAccountID(int(id));
    ModGlobal::setLoggedInSecurityLevel(4);
    auto a = opened();
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(7.5));
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 7.5);
    EXPECT_NEAR(stored("CurrentRate").toDouble(), 0.04, 1e-9);
}

// A top-up is stored only with its payment: while the payment dialog is open (a crash there loses nothing) and
// after it is left without a booking, a new account holds nothing and a changed one its old amount and settings.
TEST_P(AccountEditorTest, ATopUpLeftUnpaidStoresNothing)
{
    ModGlobal::setLoggedInSecurityLevel(4);
    double whileOpen = -1;
    auto created = editor(QStringLiteral("CreateAccount"));
    created->setField(QStringLiteral("txtUserName"), QStringLiteral("neu"));
    created->setField(QStringLiteral("txtAddAmount"), QStringLiteral("4"));
    whilePaying = [&] { whileOpen = stored("AccountAmount", "neu").toDouble(); };
    created->CmdSave_Click();
    EXPECT_DOUBLE_EQ(whileOpen, 0.0);
    EXPECT_DOUBLE_EQ(stored("AccountAmount", "neu").toDouble(), 4.0);

    dialogs.onLoad = [](test::RecordingDialog&) {}; // the payment dialog is left without a booking
    dialogs.loaded.clear();
    auto a = existing(5.0);
    a->setField(QStringLiteral("chkAllowPhoneCalls"), true);
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(7.5));
    a->CmdSave_Click();
    ASSERT_NE(dialogs.get("frmPaymentMode"), nullptr);
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 5.0);
    EXPECT_FALSE(stored("AllowPhoneCalls").toBool());
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 1) << "the new account's only";
}

// A top-up stored unpaid (a level-0 employee's "Nein"), its answer lost on the wire after the server stored it: the
// editor has its failure, and saving again adds nothing more.
TEST_P(AccountEditorTest, AnUnpaidTopUpWhoseAnswerWasLostIsAddedOnce)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    ModGlobal::setLoggedInSecurityLevel(0);
    auto a = existing(5.0);
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(7.5));
    wire.loseAnswerOfCommit(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount"));
    prompter.answer(Answer::No).answer(Answer::Ok);
    a->CmdSave_Click();
    ASSERT_TRUE(wire.lost());
    EXPECT_FALSE(a->completed());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 7.5) << "the server stored it";
    prompter.answer(Answer::No);
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 7.5);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 0);
}

// A top-up booked while the server does not answer, paid (its payment dialog's OK, twice) or stored unpaid (Speichern):
// each try tells that whether it was booked is not known, with the seconds it waited, also a try whose connect got
// no answer; once the server answers, the next try books it once.
TEST_P(AccountEditorTest, ATopUpTriedWhileTheServerDoesNotAnswerTellsWhatBecameOfIt)
{
    using namespace std::chrono_literals;
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL server stops answering";
    if (!cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    const QRegularExpression told(QStringLiteral(
        "^Ob die Aufladung von 2,50 €( mit Ihrer Zahlung)? gebucht wurde, ist nicht bekannt; (OK|Speichern) noch "
        "einmal bucht sie höchstens einmal\\.\r\n\r\nDer Datenbankserver antwortet nicht \\(keine Antwort "
        "innerhalb von [0-9]+,[0-9]\u00a0s\\)"));
    for (const bool paid : {true, false}) {
        SCOPED_TRACE(paid ? "paid" : "unpaid");
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Payments"));
        ModGlobal::setLoggedInSecurityLevel(paid ? 4 : 0);
        auto a = existing(5.0);
        a->setField(QStringLiteral("txtAmount"), Regional::currencyText(7.5));
        QStringList tells;
        const auto tries = [&](const std::function<void()>& oneTry) {
            {
                cafe::test::PausedPgServer paused(cafe::test::PgTestCluster::instance(), 2s, 120s);
                for (int i = 0; i < 2; ++i) {
                    oneTry();
                    tells << prompter.lastQuestion().text;
                }
            }
            ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(ModGlobal::getDataBasePath()));
        };
        // The server may have carried out the first try once it ran again: the next try says so.
        const auto toldIfStored = [&] {
            if (stored("AccountAmount").toDouble() == 7.5)
                prompter.answer(Answer::Ok);
        };
        if (paid) {
            dialogs.onLoad = [&](test::RecordingDialog& d) {
                if (d.formName() == QLatin1String("frmPaymentMode"))
                    d.whileModal = [&] {
                        KeyedWrite payment;
                        const modDataAccess::PaidBy by{
                            ModGlobal::getLoggedInEmployeeID(), 0, 0, ModGlobal::getCurrentAccountID()};
                        const double amount = d.fields.value("amount").toDouble();
                        tries([&] {
                            prompter.answer(Answer::Ok);
                            EXPECT_FALSE(data.dbProcessPaymentForAccount(
                                by, payment, amount, QStringLiteral("Bar"), false, d.topUp));
                        });
                        toldIfStored();
                        d.completes = data.dbProcessPaymentForAccount(
                            by, payment, amount, QStringLiteral("Bar"), false, d.topUp);
                    };
            };
            a->CmdSave_Click();
        } else {
            tries([&] {
                prompter.answer(Answer::No).answer(Answer::Ok);
                a->CmdSave_Click();
                EXPECT_FALSE(a->completed());
            });
            prompter.answer(Answer::No);
            toldIfStored();
            a->CmdSave_Click();
        }
        EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
        ASSERT_EQ(tells.size(), 2);
        for (const QString& text : tells)
            EXPECT_TRUE(told.match(text).hasMatch()) << text.toStdString();
        EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 7.5);
        EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), paid ? 1 : 0);
    }
}

// The same top-up corrected before saving again (7,50 € made 20,00 €): the editor kept what it sent until then, and
// the correction typed past that is refused and told, with the first try's balance left as it was.
TEST_P(AccountEditorTest, AnUnpaidTopUpCorrectedAfterALostAnswerIsRefused)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    ModGlobal::setLoggedInSecurityLevel(0);
    auto a = existing(5.0);
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(7.5));
    wire.loseAnswerOfCommit(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount"));
    prompter.answer(Answer::No).answer(Answer::Ok);
    a->CmdSave_Click();
    ASSERT_TRUE(wire.lost());
    EXPECT_TRUE(a->fieldsFrozen());
    EXPECT_FALSE(a->isControlEnabled(QStringLiteral("txtAmount")));
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(20.0));
    prompter.answer(Answer::No).answer(Answer::Ok);
    a->CmdSave_Click();
    EXPECT_FALSE(a->completed());
    EXPECT_TRUE(prompter.lastQuestion().text.contains(QStringLiteral("nicht gespeichert")))
        << prompter.lastQuestion().text.toStdString();
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 7.5);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 0);
}

// A new account whose answer was lost on the wire after the server stored it: saving again is told that the first
// try was stored, is no taken name, and stores the account and its unpaid money once.
TEST_P(AccountEditorTest, ANewAccountWhoseAnswerWasLostIsStoredOnce)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    ModGlobal::setLoggedInSecurityLevel(0);
    auto a = editor(QStringLiteral("CreateAccount"));
    a->setField(QStringLiteral("txtUserName"), QStringLiteral("neu"));
    a->setField(QStringLiteral("txtAddAmount"), QStringLiteral("4"));
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    wire.loseAnswerOfCommit(QStringLiteral("INSERT INTO Tbl_Accounts"));
    prompter.answer(Answer::No).answer(Answer::Ok);
    a->CmdSave_Click();
    ASSERT_TRUE(wire.lost());
    EXPECT_FALSE(a->completed());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), 1) << "the server stored it";

    prompter.answer(Answer::No).answer(Answer::Ok);
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
    EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), 1);
    EXPECT_DOUBLE_EQ(stored("AccountAmount", "neu").toDouble(), 4.0);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 0);
}

// The payment question of a level-0 employee stores different things by its answers: Esc there stores nothing and
// keeps the editor as typed. A new account's payment dialog left by Esc keeps the account, without money, and says so.
TEST_P(AccountEditorTest, EscStoresNoTopUpUnpaidAndANewAccountLeftUnpaidIsNamed)
{
    ModGlobal::setLoggedInSecurityLevel(0);
    auto a = existing(20.0);
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(23.0));
    prompter.pressEscape();
    a->CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, NewAccount::paymentQuestionText());
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 20.0);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 0);
    EXPECT_FALSE(a->completed());
    EXPECT_EQ(dialogs.get("frmPaymentMode"), nullptr);

    auto created = editor(QStringLiteral("CreateAccount"));
    created->setField(QStringLiteral("txtUserName"), QStringLiteral("neu"));
    created->setField(QStringLiteral("txtAddAmount"), QStringLiteral("4"));
    prompter.pressEscape();
    created->CmdSave_Click();
    EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), 1) << "no new account";

    dialogs.onLoad = [](test::RecordingDialog&) {}; // the payment dialog is left by Esc
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    created->CmdSave_Click();
    ASSERT_NE(dialogs.get("frmPaymentMode"), nullptr);
    EXPECT_DOUBLE_EQ(stored("AccountAmount", "neu").toDouble(), 0.0);
    EXPECT_EQ(prompter.lastQuestion().text, NewAccount::unpaidNewAccountText(QStringLiteral("neu")));
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 0);
    prompter.expectEmpty();
}

// The top-up's payment dialog left by Esc: nothing is stored and the editor stays with what was typed, so that
// saving again pays it; a new account stays in its editor too, stored without money, and is topped up once.
TEST_P(AccountEditorTest, EscInThePaymentDialogKeepsTheEditorAsTyped)
{
    ModGlobal::setLoggedInSecurityLevel(4);
    const auto paying = dialogs.onLoad;
    const auto leftByEsc = [](test::RecordingDialog&) {};
    auto a = existing(20.0);
    a->setField(QStringLiteral("txtAmount"), Regional::currencyText(23.0));
    dialogs.onLoad = leftByEsc;
    a->CmdSave_Click();
    ASSERT_NE(dialogs.get("frmPaymentMode"), nullptr);
    EXPECT_FALSE(a->completed());
    EXPECT_EQ(a->text(QStringLiteral("txtAmount")), Regional::currencyText(23.0));
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 20.0);
    dialogs.unload(QStringLiteral("frmPaymentMode")); // closed by Esc
    dialogs.onLoad = paying;
    a->CmdSave_Click();
    EXPECT_TRUE(a->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 23.0);

    auto created = editor(QStringLiteral("CreateAccount"));
    created->setField(QStringLiteral("txtUserName"), QStringLiteral("neu"));
    created->setField(QStringLiteral("txtAddAmount"), QStringLiteral("4"));
    dialogs.unload(QStringLiteral("frmPaymentMode"));
    dialogs.onLoad = leftByEsc;
    prompter.answer(Answer::Ok);
    created->CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, NewAccount::unpaidNewAccountText(QStringLiteral("neu")));
    EXPECT_FALSE(created->completed());
    dialogs.unload(QStringLiteral("frmPaymentMode"));
    dialogs.onLoad = paying;
    created->CmdSave_Click();
    EXPECT_TRUE(created->completed()) << prompter.lastQuestion().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), 2);
    EXPECT_DOUBLE_EQ(stored("AccountAmount", "neu").toDouble(), 4.0);
    EXPECT_EQ(count(QStringLiteral("Tbl_Payments")), 2);
    prompter.expectEmpty();
}

// Editors held open on an account while its workstation books minutes, its customer logs out and a second
// counter tops it up: each save adds what its employee did and keeps what happened meanwhile.
TEST_P(AccountEditorTest, AnEditorHeldOpenKeepsWhatHappenedMeanwhile)
{
    struct Case {
        const char* name;
        QByteArray events; // a/b: that editor opens, A/B: it saves +10/+1, m: a minute's 0.10 is booked, o: log-out
        double amount;
        bool loggedIn;
        double paid;
    };
    const Case cases[] = {
        {"30 minutes booked while it is open", QByteArray("a") + QByteArray(30, 'm') + "A", 107.0, true, 10.0},
        {"the customer logs out while it is open", "aoA", 110.0, false, 10.0},
        {"a second counter tops up meanwhile", "abmBA", 110.9, true, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Payments"));
        existing(100.0);
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?"), {true});
        std::unique_ptr<NewAccount> a;
        std::unique_ptr<NewAccount> b;
        auto save = [](NewAccount& e, const char* added) {
            e.setField(QStringLiteral("txtAddAmount"), QString::fromLatin1(added));
            e.CmdSave_Click();
        };
        ModGlobal::setLoggedInSecurityLevel(4);
        for (const char event : c.events) {
            switch (event) {
            case 'a': a = opened(); break;
            case 'b': b = opened(); break;
            case 'm': db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 0.1")); break;
            case 'o': db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?"), {false}); break;
            case 'A': save(*a, "10"); break;
            case 'B': save(*b, "1"); break;
            }
        }
        EXPECT_NEAR(stored("AccountAmount").toDouble(), c.amount, 1e-9);
        EXPECT_EQ(stored("LoggedIn").toBool(), c.loggedIn);
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT SUM(Amount) FROM Tbl_Payments")).toDouble(), c.paid, 1e-9);
    }
}

TEST_P(AccountEditorTest, RefusedInputLeavesTheDialogOpenAndStoresNothing)
{
    struct Case {
        const char* type;
        const char* total;
        Icon icon;
        QString text;
    };
    auto a = existing(5.0);
    for (const Case& c : {Case{"", "1,00 €", Icon::Exclamation, QStringLiteral("Bitte wählen Sie einen Eintrag aus der Liste.")},
             Case{"Dynamic", "-1,00 €", Icon::Critical, QStringLiteral("Gesamtbetrag: Der Betrag darf nicht negativ sein.")},
             Case{"Dynamic", "viel", Icon::Critical, QStringLiteral("Gesamtbetrag: \"viel\" ist kein Betrag")}}) {
        a->setField(QStringLiteral("txtAccountType"), QString::fromUtf8(c.type));
        a->setField(QStringLiteral("txtAmount"), QString::fromUtf8(c.total));
        prompter.answer(Answer::Ok);
        a->CmdSave_Click();
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(c.text)) << c.total;
        EXPECT_EQ(prompter.lastQuestion().icon, c.icon);
        EXPECT_FALSE(a->completed());
        EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 5.0);
        EXPECT_EQ(dialogs.get("frmPaymentMode"), nullptr);
    }
}

TEST_P(AccountEditorTest, OneDayShowsTodayAndStoresTomorrowAndAClearedDateRemovesTheExpiry)
{
    auto a = existing(5.0);
    a->setField(QStringLiteral("cboExpiringDays"), QStringLiteral("1"));
    EXPECT_EQ(a->text(QStringLiteral("txtDateExpiring")), Regional::dateOnlyText(clock().now().date()));
    a->CmdSave_Click();
    EXPECT_EQ(stored("DateExpiring").toString().left(10), clock().now().date().addDays(1).toString(Qt::ISODate));

    db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
    auto b = existing(5.0, clock().now());
    b->setField(QStringLiteral("txtDateExpiring"), QString());
    b->CmdSave_Click();
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts WHERE DateExpiring IS NOT NULL"))
                    .toInt()
        == 0);
}

// Days are whole and at most a hundred years: anything else is refused at its box, named, and nothing is stored.
TEST_P(AccountEditorTest, ExpiryDaysThatAreNoWholeNumberAreRefusedAtTheirBox)
{
    auto a = existing(5.0);
    for (const char* typed : {"1e5", "abc", "-3", "2,5", "36501"}) {
        SCOPED_TRACE(typed);
        a->setField(QStringLiteral("cboExpiringDays"), QString::fromLatin1(typed));
        prompter.answer(Answer::Ok);
        a->CmdSave_Click();
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Ab heute in Tagen: ")))
            << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(a->focusControl(), QStringLiteral("cboExpiringDays"));
        EXPECT_FALSE(a->completed());
        EXPECT_TRUE(stored("DateExpiring").isNull());
    }
    prompter.expectEmpty();
}

TEST_P(AccountEditorTest, AnExpiryThatIsNoDayIsRefusedWithItsBoxNamed)
{
    auto a = existing(5.0);
    for (const char* typed : {"31.02.2005", "bald"}) {
        a->setField(QStringLiteral("txtDateExpiring"), QString::fromUtf8(typed));
        prompter.answer(Answer::Ok);
        a->CmdSave_Click();
        EXPECT_EQ(prompter.lastQuestion().text,
            QStringLiteral("Ablaufdatum: \"%1\" ist kein gültiges Datum. Bitte geben Sie ein Datum wie 13.05.2004 "
                           "ein.")
                .arg(QString::fromUtf8(typed)));
        EXPECT_EQ(a->focusControl(), QStringLiteral("txtDateExpiring"));
        EXPECT_FALSE(a->completed());
    }
    EXPECT_TRUE(stored("DateExpiring").isNull());
    prompter.expectEmpty();
}

TEST_P(AccountEditorTest, EnterInTheMoneyBoxSaves)
{
    const auto shown = newAccountWindow(QStringLiteral("enter"));
    NewAccount& presenter = *shown->presenter;
    QLineEdit* money = shown->money;
    ASSERT_NE(money, nullptr);
    money->selectAll();
    QTest::keyClicks(money, QStringLiteral("2,5"));
    EXPECT_EQ(presenter.text(QStringLiteral("txtAmount")), Regional::currencyText(2.5));
    prompter.answer(Answer::No);
    QTest::keyClick(money, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored("AccountAmount", "enter").toDouble(), 2.5);
}

// Alt+K on a flat account: the digits typed go into the balance, and Enter saves it.
TEST_P(AccountEditorTest, AFlatAccountsAmountPageTakesTheTypedBalanceAndEnterSavesIt)
{
    const qint64 id = insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountType", "FLAT"}, {"AccountAmount", 5.0},
            {"CurrentRate", 0.05}, {"LoggedIn", false}, {"Enabled", true}});
    ModGlobal::setCurrentAccountID(int(id));
    auto presenter = opened();
    presenter->setField(QStringLiteral("TabStrip"), 1);
    frmNewAccount window(*presenter);
    window.show();
    QApplication::setActiveWindow(&window); // the offscreen platform activates nothing itself
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), "txtAmount");
    QTest::keyClicks(focus, QStringLiteral("20"));
    prompter.answer(Answer::No); // stored unpaid
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored("AccountAmount").toDouble(), 20.0);
    EXPECT_EQ(presenter->text(QStringLiteral("txtAddMinutes")), QStringLiteral("0"));
    prompter.expectEmpty();
}

// A step button says what it adds, and Enter on it saves rather than stepping.
TEST_P(AccountEditorTest, StepButtonsSayWhatTheyAddAndEnterDoesNotPressThem)
{
    const struct {
        const char* type;
        const char* button;
        const char* says;
    } cases[] = {
        {"Dynamic", "CmdAmountPlus", "1,50"},
        {"Dynamic", "cmdAmountMinus", "1,50"},
        {"Flat", "cmdPlus", "30 Minuten"},
        {"Flat", "cmdMinus", "30 Minuten"},
        {"Flat", "cmdPlusOneHour", "Eine Stunde"},
        {"Flat", "cmdMinusOneHour", "Eine Stunde"},
        {"Flat", "cmdAdd10h", "Zehn Stunden"},
        {"Flat", "cmdSubtract10h", "Zehn Stunden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto presenter = editor(QStringLiteral("CreateAccount"));
        presenter->setField(QStringLiteral("txtUserName"), QStringLiteral("step"));
        presenter->setField(QStringLiteral("txtAccountType"), QString::fromLatin1(c.type));
        presenter->txtAccountType_Click();
        presenter->setField(QStringLiteral("TabStrip"), 2);
        frmNewAccount window(*presenter);
        window.show();
        QApplication::setActiveWindow(&window);
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button && button->isVisible());
        EXPECT_TRUE(button->toolTip().contains(QString::fromUtf8(c.says))) << button->toolTip().toStdString();
        button->setFocus();
        bool pressed = false;
        QObject::connect(button, &QPushButton::clicked, [&pressed] { pressed = true; });
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_FALSE(pressed);
        EXPECT_TRUE(presenter->completed()) << "Enter saved the new account";
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
    }
    prompter.expectEmpty();
}

TEST_P(AccountEditorTest, ATopUpThatIsNoAmountIsNamedAndNotBookedAsTheLastReadableOne)
{
    const auto shown = newAccountWindow(QStringLiteral("enter"));
    QLineEdit* money = shown->money;
    ASSERT_NE(money, nullptr);
    // "1.5" under de_DE passes through "1", which the total showed as 1,00.
    for (const auto& [typed, reason] : {std::pair{"1.5", "ist kein Betrag"}, std::pair{"-5", "nicht negativ"},
             std::pair{"99999999999999", "höchstens"}}) {
        money->selectAll();
        QTest::keyClicks(money, QString::fromUtf8(typed));
        prompter.answer(Answer::Ok);
        QTest::keyClick(money, Qt::Key_Return);
        const QString told = prompter.lastQuestion().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Geldbetrag hinzufügen: ")) && told.contains(QString::fromUtf8(reason)))
            << told.toStdString();
        EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), 0) << typed;
        EXPECT_EQ(dialogs.get("frmPaymentMode"), nullptr) << typed;
    }
}

// "Löschen" empties what the account holds when it is saved, named in the question before, and pays that out; a
// total typed after it is paid out from the balance the editor opened with, and refused with the balance now when a
// minute was booked meanwhile.
TEST_P(AccountEditorTest, ClearingStoresTheShownTotalAfterAQuestion)
{
    struct Case {
        const char* name;
        const char* typed; // after "Löschen"; empty: nothing typed
        std::optional<Answer> emptying; // the answer to the question before the balance is emptied; none: not asked
        double stored;
        std::optional<double> handed; // to the payment dialog; none: the dialog is not opened
        bool refused; // the payment is refused: the balance is no longer the one the editor showed
    };
    const Case cases[] = {
        {"cleared", "", Answer::Yes, 0.0, -10.55, false},
        {"cleared and kept after all", "", Answer::No, 10.55, std::nullopt, false},
        {"cleared and 5 typed", "5", std::nullopt, 10.55, -5.60, true},
    };
    ModGlobal::setLoggedInSecurityLevel(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Payments"));
        dialogs.loaded.clear();
        auto presenter = existing(10.60);
        frmNewAccount window(*presenter);
        // The workstation books a minute while the editor is open.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 0.05"));
        window.findChild<QPushButton*>(QStringLiteral("cmdReset"))->click();
        EXPECT_EQ(presenter->text(QStringLiteral("txtAmount")), Regional::currencyText(0));
        if (*c.typed) {
            QLineEdit* money = window.findChild<QLineEdit*>(QStringLiteral("txtAddAmount"));
            money->selectAll();
            QTest::keyClicks(money, QString::fromUtf8(c.typed));
        }
        const int asked = int(prompter.questions().size());
        if (c.emptying)
            prompter.answer(*c.emptying);
        if (c.refused)
            prompter.answer(Answer::Ok);
        window.findChild<QPushButton*>(QStringLiteral("CmdSave"))->click();
        EXPECT_EQ(int(prompter.questions().size()) - asked, (c.emptying ? 1 : 0) + (c.refused ? 1 : 0));
        if (c.emptying) {
            EXPECT_EQ(prompter.questions().at(asked).text, NewAccount::emptyBalanceQuestionText(10.55));
            EXPECT_TRUE(prompter.questions().at(asked).text.contains(Regional::currencyText(10.55)));
        }
        if (c.refused) {
            EXPECT_TRUE(prompter.lastQuestion().text.contains(Regional::currencyText(10.55)))
                << prompter.lastQuestion().text.toStdString();
        }
        EXPECT_NEAR(stored("AccountAmount").toDouble(), c.stored, 1e-9);
        test::RecordingDialog* payment = dialogs.get("frmPaymentMode");
        ASSERT_EQ(payment != nullptr, c.handed.has_value());
        if (payment) {
            EXPECT_NEAR(payment->fields.value("amount").toDouble(), *c.handed, 1e-9);
        }
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Tbl_Payments")).toDouble(),
            c.handed && !c.refused ? *c.handed : 0.0, 1e-9);
        // A payment that was not booked leaves the editor open, as typed.
        EXPECT_EQ(presenter->completed(), c.handed.has_value() && !c.refused);
    }
}

// The counter's real path, the editor and the payment dialog: "Löschen" on 10,00 while the customer's workstation
// books 2,00, or while a second counter pays the 10,00 out. What is paid out is what the account held, once.
TEST_P(AccountEditorTest, APayoutBesideABookingOrASecondPayoutIsRefusedWithTheBalanceNow)
{
    // The payment dialog as the counter shows it, its OK pressed with the form "Bar".
    dialogs.onLoad = [this](test::RecordingDialog& d) {
        if (d.formName() != QLatin1String("frmPaymentMode"))
            return;
        d.whileModal = [this, &d] {
            if (whilePaying)
                whilePaying();
            // Its own unload is the recording dialog's end, which show() sees through `completes`.
            PaymentMode p(DialogPresenter::Services{prompter, panels, nullptr}, data, {});
            p.setAction(QStringLiteral("PayAccount"));
            p.setTopUp(d.topUp);
            p.setItems(QStringLiteral("txtPaymentMode"), {QStringLiteral("ACCOUNT"), QStringLiteral("Bar")});
            p.setField(QStringLiteral("txtAmount"), Regional::currencyText(d.fields.value("amount").toDouble()));
            p.Form_Activate();
            p.setField(QStringLiteral("txtPaymentMode"), QStringLiteral("Bar"));
            p.cmdOK_Click();
            d.completes = p.completed();
        };
    };
    ModGlobal::setLoggedInSecurityLevel(4);
    // A second counter that opened the account as this one did pays its 10,00 out through its own engine.
    std::optional<AccountFields> secondCounter;
    const auto secondPayout = [&] {
        auto engine = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName());
        engine->changeAccountAs(4, ModGlobal::getDataBasePath(), ModGlobal::getCurrentAccountID(), *secondCounter,
            *secondCounter, QString(), -10.0, TopUpPayment{1, QStringLiteral("Bar"), -10.0, false, {}});
    };
    const auto booking = [&] {
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = AccountAmount - 2, LoggedIn = ?"), {false});
    };
    struct Case {
        const char* name;
        std::function<void()> meanwhile; // while this counter's payment dialog is open
        double amount;
        double paid;
        QString told; // the balance the refusal names; empty: paid out
    };
    const Case cases[] = {
        {"nothing meanwhile", {}, 0.0, -10.0, {}},
        {"the workstation logs out and books 2,00", booking, 8.0, 0.0, Regional::currencyText(8.0)},
        {"a second counter pays the 10,00 out", secondPayout, 0.0, -10.0, Regional::currencyText(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Payments"));
        auto a = existing(10.0);
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET LoggedIn = ?"), {true});
        const auto opened = data.dbGetOpenedAccount(ModGlobal::getCurrentAccountID());
        ASSERT_TRUE(opened.has_value());
        secondCounter = opened->fields;
        whilePaying = c.meanwhile;
        a->cmdReset_Click();
        prompter.answer(Answer::Yes);
        if (!c.told.isEmpty())
            prompter.answer(Answer::Ok);
        a->CmdSave_Click();
        EXPECT_TRUE(prompter.questions().at(prompter.questions().size() - (c.told.isEmpty() ? 1 : 2)).text
                        .contains(Regional::currencyText(10.0)));
        if (!c.told.isEmpty()) {
            EXPECT_TRUE(prompter.lastQuestion().text.contains(c.told)) << prompter.lastQuestion().text.toStdString();
        }
        EXPECT_NEAR(stored("AccountAmount").toDouble(), c.amount, 1e-9);
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Tbl_Payments")).toDouble(),
            c.paid, 1e-9);
    }
    whilePaying = {};
}

TEST_P(AccountEditorTest, AnAccountWithoutANameIsRefusedAtItsBox)
{
    ModGlobal::setLoggedInSecurityLevel(4);
    auto created = editor(QStringLiteral("CreateAccount"));
    created->setField(QStringLiteral("txtAddAmount"), QStringLiteral("5"));
    auto edited = existing(5.0);
    for (NewAccount* a : {created.get(), edited.get()}) {
        a->setField(QStringLiteral("txtUserName"), QStringLiteral("  "));
        prompter.answer(Answer::Ok);
        a->CmdSave_Click();
        EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Username: Bitte geben Sie einen Namen ein."));
        EXPECT_EQ(a->focusControl(), QStringLiteral("txtUserName"));
        EXPECT_FALSE(a->completed());
    }
    EXPECT_EQ(count(QStringLiteral("Tbl_Accounts")), 1);
    EXPECT_EQ(stored("UserName").toString(), QStringLiteral("anna"));
    EXPECT_EQ(dialogs.get("frmPaymentMode"), nullptr);
}

// While the top-up box holds no amount the total shows none, rather than the total of the last readable text.
TEST_P(AccountEditorTest, TheTotalShowsNoneWhileTheTopUpCannotBeRead)
{
    auto presenter = existing(10.60);
    frmNewAccount window(*presenter);
    QLineEdit* money = window.findChild<QLineEdit*>(QStringLiteral("txtAddAmount"));
    QLineEdit* total = window.findChild<QLineEdit*>(QStringLiteral("txtAmount"));
    ASSERT_NE(money, nullptr);
    ASSERT_NE(total, nullptr);
    for (const char* typed : {"1.5", "abc", "+", "1,005", "1e3", ""}) {
        money->selectAll();
        QTest::keyClick(money, Qt::Key_Backspace);
        QTest::keyClicks(money, QString::fromUtf8(typed));
        EXPECT_EQ(total->text(), NewAccount::unreadableTotalText()) << typed;
    }
    money->selectAll();
    QTest::keyClicks(money, QStringLiteral("1,5"));
    EXPECT_EQ(total->text(), Regional::currencyText(12.10));
}

CAFE_ENGINE_TEST_SUITE(AccountEditorTest);

} // namespace
} // namespace cafe::admin
