/*
 * Drives the presenters of the sales dialogs, and for some tests their real windows, against a
 * database, then reads the tables back with SQL to see what a click stored. A test puts its
 * account, order, customer or stock item into ModGlobal first, because the dialogs take the
 * current one from there. Messages are answered from a queue, so prompter.answer() has to come
 * before the click that asks. Tests of lost answers send the program's database path through a
 * proxy or pause the server at a COMMIT, press OK twice and count the rows. Two derived fixtures
 * add a filled list window for payment forms and for price steps.
 */
#include "CounterDialogFixture.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/TouristAccount.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/customers/NewUser.h"
#include "admin/lists/ListRenderers.h"
#include "admin/lists/SalesLists.h"
#include "admin/lists/SalesRenderers.h"
#include "admin/sales/NewPaymentForm.h"
#include "admin/sales/NewStock.h"
#include "admin/sales/PaymentFormsWindow.h"
#include "admin/sales/PaymentMode.h"
#include "admin/sales/ProgressiveRate.h"
#include "admin/sales/SetRate.h"
#include "admin/sales/SpecialOffer.h"
#include "admin/staff/NewEmployee.h"
#include "admin/staff/SecurityLevels.h"
#include "admin/windows/ProgramDialogs.h"
#include "admin/windows/CallWaitOverlay.h"
#include "common/Clock.h"
#include "admin/windows/frmPaymentMode.h"
#include "admin/windows/frmSetRate.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"
#include "admin/core/KeyedWrite.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/PausedPgServer.h"
#include "testsupport/PgTestCluster.h"
#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

using namespace std::chrono_literals;

namespace cafe::admin {
namespace {

// The sales windows' screen of a test: nothing is shown.
class NoScreen final : public SalesWindows {
public:
    // Returns at once, so a renderer that shows its window modally does not hold the test in an
    // event loop.
    void showModal(ListWindow&) override {}
    void showModal(OrdersOnDesk&) override {}
    // There is no form to hand out here; the tests build their presenters themselves.
    FieldForm* dialog(const QString&) override { return nullptr; }
    void showDialogModal(const QString&) override {}
    void setHourglass(bool) override {}
};

// The helpers shared by the dialog tests. GetParam() is the database backend, and the two list
// fixtures below derive from this class to reuse the helpers.
class SalesDialogsTest : public test::CounterDialogTest {
protected:
    // Writes the row straight into the table, past the editor and its checks, and returns its ID.
    // A payment under this name can be booked afterwards.
    qint64 form(const char* name)
    {
        return insertRow(QStringLiteral("Tbl_PaymentForms"), {{"PaymentForm", name}, {"Description", ""}});
    }
    // Counts the whole table, not one order's rows. A test that books in several rounds empties
    // the table between them or counts by OrderID instead.
    qint64 payments() { return count(QStringLiteral("Tbl_Payments")); }
    // Builds a payment dialog in the order its opener would: mode, order, amount, activation, and
    // the payment form last. The current account, order and user must already be in ModGlobal when
    // this is called.
    std::unique_ptr<PaymentMode> payment(const QString& mode, double amount, const QString& paymentForm)
    {
        auto p = std::make_unique<PaymentMode>(presenterServices(), data, std::function<void()>());
        p->setAction(mode);
        // The order the test picked last, handed in as its opener does.
        p->setPaidOrder(ModGlobal::getCurrentOrderID());
        // The amount box holds text, so the number goes in formatted as currency in the regional
        // format.
        p->setField(QStringLiteral("txtAmount"), Regional::currencyText(amount));
        // Activation picks a starting payment form by itself. The form the test wants is therefore
        // set after it, or the choice could be replaced.
        p->Form_Activate();
        p->setField(QStringLiteral("txtPaymentMode"), paymentForm);
        return p;
    }
};

// ---- payment dialog

TEST_P(SalesDialogsTest, ATopUpRefusesTheAccountAndUnknownFormsThenCancelLeavesWithoutBooking)
{
    // The account exists and has money, so the refusal of "Account" below comes from paying an
    // account out of itself and not from a missing account.
    ModGlobal::setCurrentAccountID(int(insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 5.0}})));
    auto p = payment(QStringLiteral("PayAccount"), 5, QStringLiteral("Account"));
    // Two different refusals on the same open dialog: the reserved account name, typed here in
    // mixed case, and a name that no payment form has.
    for (const char* typed : {"Account", "Scheck"}) {
        p->setField(QStringLiteral("txtPaymentMode"), QString::fromLatin1(typed));
        prompter.answer(Answer::Ok);
        p->cmdOK_Click();
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    }
    // Questions are kept in the order asked, so index 0 belongs to "Account" and index 1 to
    // "Scheck".
    EXPECT_EQ(prompter.questions().at(0).text,
        "Die Bezahlung eines Accounts kann nicht vom Account selbst durchgeführt werden.");
    EXPECT_EQ(prompter.questions().at(1).text, "Die angegebene Zahlungsart konnte nicht gefuinden werden");
    EXPECT_TRUE(p->isControlVisible(QStringLiteral("cmdCancel")));
    EXPECT_TRUE(p->isControlEnabled(QStringLiteral("cmdCancel")));
    // After two failed tries the dialog can still be left, and leaving it does not count as
    // completed.
    p->escape();
    EXPECT_FALSE(p->completed());
    EXPECT_EQ(payments(), 0);
}

// What the dialog starts with, under the default form "Account": never a form its booking refuses (ACCOUNT for a
// top-up and for a desk order without a customer) but the first form the cafe added, or none with the hint why.
// A customer who walks away: in every mode the cashier leaves the dialog from the start, by Cancel, Esc or the close
// box, and nothing is booked.
TEST_P(SalesDialogsTest, EveryModeCanBeLeftFromTheStartWithoutABooking)
{
    // With "Bar" in the table, and an account and an open order below, a payment would be possible
    // in each mode. That nothing is booked then comes from leaving the dialog alone.
    form("Bar");
    ModGlobal::setCurrentAccountID(int(insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 5.0}})));
    ModGlobal::setCurrentOrderID(int(insertRow(QStringLiteral("Tbl_Orders"),
        {{"UserID", 0}, {"TotalPrice", 4.0}, {"Done", true}, {"Payed", false}})));
    // Three modes times two ways out give six dialogs, each built anew so that one departure
    // cannot influence the next.
    for (const char* mode : {"PayAccount", "PayOrder", "PayOrderOnDesk"}) {
        for (const char* way : {"Esc", "close box"}) {
            SCOPED_TRACE(std::string(mode) + " " + way);
            auto p = payment(QString::fromLatin1(mode), 4, QStringLiteral("Bar"));
            EXPECT_TRUE(p->isControlVisible(QStringLiteral("cmdCancel")));
            EXPECT_TRUE(p->isControlEnabled(QStringLiteral("cmdCancel")));
            // The window works on the presenter by reference. It is declared after p and so is
            // destroyed before it.
            frmPaymentMode window(*p);
            EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
            window.show();
            EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisible());
            if (QLatin1String(way) == QLatin1String("Esc"))
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.close();
            EXPECT_FALSE(window.isVisible());
            EXPECT_FALSE(p->completed());
        }
    }
    // Checked once after the six departures: no payment row, the order still open and the balance
    // still 5.
    EXPECT_EQ(payments(), 0);
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT Payed FROM Tbl_Orders")).toBool());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 5.0);
}

// The combo takes no typed text: it shows one of its entries, the stored default "Account" as "ACCOUNT" where the
// account can pay, and otherwise the first form the cafe added.
TEST_P(SalesDialogsTest, TheDialogStartsWithAnEntryThatCanPay)
{
    // The payment forms of a cafe that has added none: the reserved entry alone.
    const QStringList fresh{QStringLiteral("ACCOUNT")};
    const QStringList added{QStringLiteral("ACCOUNT"), QStringLiteral("Bar"), QStringLiteral("Karte")};
    // User 0 means no customer. Customer 7 gets no row in this test, so a nonzero ID is enough for
    // "ACCOUNT" to be the starting entry. "karte" finds "Karte" whatever its case, while "Scheck"
    // is not in the list and gives way to "Bar", the first added form. With only the reserved
    // entry and no customer nothing is chosen, which the empty string stands for.
    const struct {
        const char* mode;
        int user;
        QStringList forms;
        const char* stored;
        const char* chosen;
        QString hint;
    } cases[] = {
        {"PayAccount", 0, fresh, "Account", "", PaymentMode::selfPaymentText()},
        {"PayAccount", 0, added, "Account", "Bar", PaymentMode::hintText()},
        {"PayOrderOnDesk", 0, added, "Account", "Bar", PaymentMode::hintText()},
        {"PayOrder", 0, added, "Account", "Bar", PaymentMode::hintText()},
        {"PayOrder", 0, fresh, "Account", "", PaymentMode::hintText()},
        {"PayOrderOnDesk", 7, added, "Account", "ACCOUNT", PaymentMode::hintText()},
        {"PayOrder", 7, added, "Account", "ACCOUNT", PaymentMode::hintText()},
        {"PayOrder", 7, added, "karte", "Karte", PaymentMode::hintText()},
        {"PayOrder", 0, added, "Scheck", "Bar", PaymentMode::hintText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.user) + " " + c.stored);
        // The stored default and the current user are inputs to the choice made in Form_Activate,
        // so both are set before it runs.
        AdminSettings::writeDefaultPaymentMode(QString::fromLatin1(c.stored));
        ModGlobal::setCurrentUserID(c.user);
        PaymentMode p(presenterServices(), data, {});
        p.setAction(QString::fromLatin1(c.mode));
        // The window is built before the entries arrive and has to follow the presenter when the
        // list and the choice change.
        frmPaymentMode window(p);
        p.setItems(QStringLiteral("txtPaymentMode"), c.forms);
        p.Form_Activate();
        EXPECT_EQ(p.text(QStringLiteral("txtPaymentMode")).toStdString(), c.chosen) << c.forms.size();
        EXPECT_EQ(p.text(QStringLiteral("lblMessage")), c.hint);
        const auto* combo = window.findChild<QComboBox*>(QStringLiteral("txtPaymentMode"));
        EXPECT_FALSE(combo->isEditable());
        // The presenter's text and the combo's visible entry are compared separately; a name that
        // is not among the entries could be held by one and not shown by the other.
        EXPECT_EQ(combo->currentText().toStdString(), c.chosen);
    }
}

// One dialog goes through three tries: no account, then 3.00 against a price of 4.00, then 10.00.
// That the answer changes each time shows that the account is looked up anew on each OK and not
// once on opening.
TEST_P(SalesDialogsTest, AnOrderPaidFromTheAccountNeedsAnAccountWithEnoughMoney)
{
    const qint64 user = insertRow(QStringLiteral("Tbl_Users"), {{"FirstName", "Anna"}, {"LastName", "Berg"}});
    const qint64 order = insertRow(QStringLiteral("Tbl_Orders"),
        {{"UserID", user}, {"TotalPrice", 4.0}, {"Done", true}, {"Payed", false}});
    ModGlobal::setCurrentUserID(int(user));
    ModGlobal::setCurrentOrderID(int(order));
    auto p = payment(QStringLiteral("PayOrderOnDesk"), 4, QStringLiteral("ACCOUNT"));
    prompter.answer(Answer::Ok);
    p->cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().text, "Die Bezahlung mit der angegebenen Zahlungsart ist nicht möglich.");
    EXPECT_TRUE(p->isControlVisible(QStringLiteral("cmdCancel"))) << "in every mode after a failure";

    // The customer gets the account while the dialog is open. It holds 3.00, less than the 4.00 to
    // pay, so the refusal changes from "not possible" to "not enough money".
    const qint64 account = insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", user}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 3.0}});
    prompter.answer(Answer::Ok);
    p->cmdOK_Click();
    EXPECT_EQ(prompter.lastQuestion().text,
        "Die Zahlung kann nicht vom Account erfolgen. Am Account ist nicht genug Geld vorhanden.");

    // Now 10.00 covers the price, and the booking takes 10.00 - 4.00 = 6.00 as the new balance.
    db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 10 WHERE ID = ?"), {account});
    // No answer is queued here, because a payment that goes through asks nothing.
    p->cmdOK_Click();
    EXPECT_TRUE(p->completed());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 6.0);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT Payed FROM Tbl_Orders")).toBool());
    EXPECT_EQ(payments(), 1);
}

// "Sonderangebot" lets the amount be typed, and negative for money paid back in hand: from the account a negative
// amount would raise the balance for a paid order, so the dialog refuses it at its box and books nothing.
TEST_P(SalesDialogsTest, AnOrderIsNeverPaidFromTheAccountWithANegativeAmount)
{
    // Needed for the last step, where the same dialog pays the money back in hand.
    form("Bar");
    const qint64 user = insertRow(QStringLiteral("Tbl_Users"), {{"FirstName", "Anna"}, {"LastName", "Berg"}});
    // With 10.00 on the account, taking off -50.00 would leave 60.00. The check for an unchanged
    // 10.00 below would show that at once.
    insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", user}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 10.0}});
    const qint64 order = insertRow(QStringLiteral("Tbl_Orders"),
        {{"UserID", user}, {"TotalPrice", 4.0}, {"Done", true}, {"Payed", false}});
    ModGlobal::setCurrentUserID(int(user));
    ModGlobal::setCurrentOrderID(int(order));
    auto p = payment(QStringLiteral("PayOrder"), 4, QStringLiteral("ACCOUNT"));
    // Setting the box from code does not run its click handler, so the handler is called by hand.
    // It is what unlocks the amount.
    p->setField(QStringLiteral("chkSpecialOffer"), true);
    p->chkSpecialOffer_Click();
    p->setField(QStringLiteral("txtAmount"), Regional::currencyText(-50.0));
    prompter.answer(Answer::Ok);
    p->cmdOK_Click();
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Betrag: Der Betrag darf nicht negativ sein.")))
        << prompter.lastQuestion().text.toStdString();
    // The refusal has to come before any write: the dialog stays open, the balance and the order
    // are untouched and no payment row exists.
    EXPECT_FALSE(p->completed());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 10.0);
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT Payed FROM Tbl_Orders")).toBool());
    EXPECT_EQ(payments(), 0);
    // Paid back in hand it is booked.
    p->setField(QStringLiteral("txtPaymentMode"), QStringLiteral("Bar"));
    // Only the payment form has changed; the amount is still -50.00. Booked in hand, it adds one
    // payment and leaves the account at 10.00.
    p->cmdOK_Click();
    EXPECT_TRUE(p->completed());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 10.0);
    EXPECT_EQ(payments(), 1);
}

// A payment whose outcome is unknown freezes the boxes: the focus had gone on from the payment form's box to the next
// control, "Standard", and the cashier's Return stored the default form and booked nothing. Return is the retry, OK.
// The amount, locked unless a special offer is paid, had looked as if it took typing: white, first, selected.
TEST_P(SalesDialogsTest, AfterAnUnknownOutcomeReturnRetriesAndTheLockedAmountLooksLocked)
{
    // Focus and keys do not depend on the backend, so one of them is enough and the test runs on
    // SQLite only.
    if (GetParam() != Database::Backend::SQLite)
        GTEST_SKIP() << "the window's keys are the same on every database";
    form("Bar");
    auto p = payment(QStringLiteral("PayAccount"), 10, QStringLiteral("Bar"));
    frmPaymentMode dialog(*p);
    dialog.show();
    // Makes the dialog the active window, so that the focus and default button checks below work
    // on it.
    QApplication::setActiveWindow(&dialog);
    auto* amount = dialog.findChild<QLineEdit*>(QStringLiteral("txtAmount"));
    auto* forms = dialog.findChild<QComboBox*>(QStringLiteral("txtPaymentMode"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* standard = dialog.findChild<QPushButton*>(QStringLiteral("cmdSetDefault"));
    ASSERT_TRUE(amount && forms && ok && standard);
    // Looking locked takes three things together: the box is read-only, Tab skips it, and its
    // background has the colour of the window around it. A lambda, because the state is checked
    // again after the special offer is switched off.
    const auto looksLocked = [&] {
        return amount->isReadOnly() && !(amount->focusPolicy() & Qt::TabFocus)
            && amount->palette().color(QPalette::Base) == amount->palette().color(QPalette::Window);
    };
    EXPECT_TRUE(looksLocked());
    // With the amount out of the Tab order the focus starts on the payment form.
    EXPECT_EQ(dialog.focusWidget(), forms);
    // A special offer opens the amount for typing.
    dialog.findChild<QCheckBox*>(QStringLiteral("chkSpecialOffer"))->click();
    EXPECT_FALSE(amount->isReadOnly());
    EXPECT_TRUE(amount->focusPolicy() & Qt::TabFocus);
    EXPECT_NE(amount->palette().color(QPalette::Base), amount->palette().color(QPalette::Window));
    dialog.findChild<QCheckBox*>(QStringLiteral("chkSpecialOffer"))->click();
    EXPECT_TRUE(looksLocked());

    // The focus is put on the box that the freeze disables. Qt then moves it on to another
    // control, and this is the moment the test is about.
    forms->setFocus();
    // Freezing disables the payment form and must also bring the focus to OK, the default button,
    // so that Return repeats the payment.
    p->freezeFields(true);
    ASSERT_FALSE(forms->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), ok);
    EXPECT_TRUE(ok->isDefault());
    // Pressed, OK would try again: here it has no payment to book.
    p->setAction(QStringLiteral("None"));
    // Both buttons are watched from before the key press, so a Return that reaches the wrong one
    // is counted too.
    QSignalSpy retried(ok, &QPushButton::clicked);
    QSignalSpy stored(standard, &QPushButton::clicked);
    // The key goes to whatever widget holds the focus and not to OK by name. A focus left on
    // "Standard" would show up as a click on that button.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(retried.size(), 1);
    EXPECT_EQ(stored.size(), 0);
    // Once there is an answer the boxes open again; the freeze is not for good.
    p->freezeFields(false);
    EXPECT_TRUE(forms->isEnabled());
}

// Grown for a long refusal, the white header holds the text with room above and below it, as beside it: the first
// line had stood against the header's top edge.
TEST_P(SalesDialogsTest, TheGrownRefusalHasRoomAboveAndBelowItsText)
{
    if (GetParam() != Database::Backend::SQLite)
        GTEST_SKIP() << "the window's layout is the same on every database";
    form("Bar");
    auto p = payment(QStringLiteral("PayAccount"), 10, QStringLiteral("Bar"));
    frmPaymentMode dialog(*p);
    dialog.show();
    // Sizes and positions mean little until the window is laid out on the screen, so the measuring
    // waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* header = dialog.findChild<QWidget*>(QStringLiteral("PicInfo"));
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("lblMessage"));
    ASSERT_TRUE(header && text);
    auto* topic = dialog.findChild<QLabel*>(QStringLiteral("PicTopic"));
    ASSERT_TRUE(topic);
    // The short text the dialog starts with and the long refusal are measured in turn, so the
    // margins have to hold both before and after the header grows.
    for (const QString& shown : {p->field(QStringLiteral("lblMessage")).toString(), PaymentMode::selfPaymentText()}) {
        SCOPED_TRACE(shown.toStdString());
        p->setField(QStringLiteral("lblMessage"), shown);
        // The label and the header follow the presenter's text with a delay. The measuring starts
        // once the label shows the new text and the header has reached its wanted height, or fails
        // after two seconds.
        ASSERT_TRUE(cafe::test::waitFor(
            [&] { return text->text() == shown && header->height() >= header->sizeHint().height(); }, 2000));
        const QRect drawn = text->geometry();
        EXPECT_GE(drawn.top(), 10);
        // QRect::bottom() is the last row inside the rectangle, hence the 1. In a header 60 high,
        // a text from 10 with height 40 has its bottom at 49, which leaves 60 - 1 - 49 = 10 rows
        // below it.
        EXPECT_GE(header->height() - 1 - drawn.bottom(), 10);
        // The text also keeps a gap of at least 8 to the right edge of the label beside it.
        EXPECT_GE(drawn.left() - topic->geometry().right(), 8);
        // heightForWidth() is the height the wrapped text needs at the present width. A label
        // lower than that would lose its last line.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "no line cut off";
    }
}

// The answer to a payment's COMMIT is lost: the server stops as it goes out and stores the payment once it runs again,
// or a proxy swallows the answer and cuts the connection, as a network that fails then does. The dialog has its
// failure; OK again books nothing more and says that the first try was stored: one payment, the money moved once.
TEST_P(SalesDialogsTest, OkAgainAfterALostAnswerBooksThePaymentOnce)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    form("Bar");
    const int account = int(insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 100.0}}));
    // Sits between the program and the server under a locator of its own. The test's own queries
    // through db() do not use that locator.
    cafe::test::LostAnswerProxy wire(locator());
    // Puts the direct path back even when an ASSERT leaves the test early. Declared after the
    // proxy, it runs before the proxy is destroyed, so the program is never left with the path of
    // a proxy that is gone.
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    // The first word of mode is the action given to the dialog; any words after it only name the
    // case in the trace.
    struct Case {
        const char* mode;
        std::function<void(const QString& path)> open;
    };
    // The top-up of the first case, which its editor hands to the payment dialog.
    std::optional<TopUpInPayment> topUp;
    // The order of the cases matters for the balance checked below: only the first one moves money
    // on the account.
    const Case cases[] = {
        {"PayAccount",
            [&](const QString& path) {
                ModGlobal::setCurrentAccountID(account);
                // The write is handed over as a function with its own KeyedWrite. The account and
                // the path are captured by value, so they stay the same for the first OK and the
                // retry.
                topUp.emplace(TopUpInPayment{
                    [account, path](DataAccessInterface& e, const std::optional<TopUpPayment>& paid) {
                        return e.changeAccountAs(0, path, account, {}, {}, {}, 10.0, paid);
                    },
                    KeyedWrite()});
            }},
        {"PayOrderOnDesk",
            [&](const QString&) {
                // An order without a customer, paid in hand: it adds a payment but leaves the
                // account alone.
                ModGlobal::setCurrentOrderID(int(insertRow(QStringLiteral("Tbl_Orders"),
                    {{"UserID", 0}, {"ComputerID", 0}, {"EmployeeID", 0}, {"PaymentFormID", 0}, {"TotalPrice", 10.0},
                        {"Done", true}, {"Payed", false}})));
            }},
        {"PayAccount without a top-up waiting", [&](const QString&) { ModGlobal::setCurrentAccountID(account); }},
    };
    // Each case runs with both kinds of loss, first with the stopped server and then on the wire.
    for (const bool onTheWire : {false, true}) {
        // Stopping the server is possible only when the test owns it. On a shared one the proxy
        // alone loses the answers.
        if (!onTheWire && !cafe::test::PgTestCluster::instance().ownCluster())
            continue;
        const QString path = onTheWire ? wire.locator() : locator();
        ModGlobal::setDataBasePath(path);
        // Each kind of loss starts again at 100.00, which makes 110.00 the right balance after the
        // top-up in both rounds.
        db().exec(QStringLiteral("UPDATE Tbl_Accounts SET AccountAmount = 100"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.mode) + (onTheWire ? ", lost on the wire" : ", the server paused"));
            // Emptied for each case, so that exactly one row is the right count after it.
            db().exec(QStringLiteral("DELETE FROM Tbl_Payments"));
            c.open(path);
            // section() keeps the part before the first blank: "PayAccount without a top-up
            // waiting" becomes the action "PayAccount".
            auto p = payment(QString::fromLatin1(c.mode).section(QLatin1Char(' '), 0, 0), 10, QStringLiteral("Bar"));
            // The dialog gets a pointer to the waiting top-up, or null in the cases whose opening
            // filled none. With null the payment is booked alone.
            p->setTopUp(topUp ? &*topUp : nullptr);
            if (onTheWire) {
                // Armed before OK is pressed, for the COMMIT that follows this statement. Other
                // traffic before it passes through.
                wire.loseAnswerOfCommit(QStringLiteral("INSERT INTO Tbl_Payments"));
                prompter.answer(Answer::Ok);
                p->cmdOK_Click();
                // If the answer had not been lost, the first OK would simply have booked and the
                // retry would prove nothing, so the test stops here.
                ASSERT_TRUE(wire.lost());
                EXPECT_FALSE(p->completed());
            } else {
                {
                    // The pause is held in a block of its own, so that the object is gone before
                    // the server is asked whether it answers again.
                    cafe::test::PauseAtCommit pause(
                        cafe::test::PgTestCluster::instance(), QStringLiteral("INSERT INTO Tbl_Payments"), 2s);
                    prompter.answer(Answer::Ok);
                    p->cmdOK_Click();
                    ASSERT_TRUE(pause.paused());
                    EXPECT_FALSE(p->completed());
                }
                ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
            }
            // A paused server finishes its COMMIT only after it goes on. The retry waits for the
            // row, or it could run before the first try is stored.
            ASSERT_TRUE(cafe::test::waitFor([&] { return payments() == 1; }, cafe::test::ProgramWaitMs));
            prompter.answer(Answer::Ok);
            p->cmdOK_Click();
            EXPECT_TRUE(p->completed());
            EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
            EXPECT_EQ(payments(), 1);
            // The program also learns the ID of the payment whose answer it never received, since
            // the retry finds the stored row.
            EXPECT_EQ(ModGlobal::getLastPaymentID(), db().scalar(QStringLiteral("SELECT ID FROM Tbl_Payments")).toInt());
            // 110.00 in each case: the first adds 10.00 to the 100.00, the two after it leave the
            // account alone. A top-up booked twice would read 120.00.
            EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 110.0);
            // Cleared so that the next case opens without a top-up, unless it fills one itself.
            topUp.reset();
        }
    }
}

// A payment or a stock editor's save whose answer was lost after the server stored it, corrected before OK again
// (10,00 € made 20,00 €; 16 pieces made 40 at a new price): the correction is refused and told, the dialog stays
// open with it, and what the first try stored stays as it was.
TEST_P(SalesDialogsTest, OkAgainWithCorrectedValuesAfterALostAnswerIsRefusedAndStoresNothing)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    form("Bar");
    const int account = int(insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 100.0}}));
    const int cola = int(insertRow(QStringLiteral("Tbl_Stocks"), {{"StockName", "Cola"}, {"SinglePrice", 1.5}}));
    // The stock item starts with a quantity of 0 in its warehouse row, so the first save below
    // takes it to 16.
    db().exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, 0, '')"), {cola});
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    const QString balance = QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts");
    const QString paid = QStringLiteral("SELECT SUM(Amount) FROM Tbl_Payments");
    // The steps of a case are functions because the dialogs differ in type and in their OK: open,
    // lose the answer after the given statement, correct the boxes, press OK.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DialogPresenter>()> open;
        const char* lostAfter;
        std::function<void(DialogPresenter&)> correct;
        std::function<void(DialogPresenter&)> ok;
    };
    // The cases hand dialogs around by their base class; the cast is valid because the payment
    // cases open a PaymentMode and nothing else.
    const auto pay = [](DialogPresenter& d) { static_cast<PaymentMode&>(d).cmdOK_Click(); };
    const auto twenty = [](DialogPresenter& d) {
        d.setField(QStringLiteral("txtAmount"), Regional::currencyText(20.0));
    };
    // The top-up of the first case, which its editor hands to the payment dialog.
    std::optional<TopUpInPayment> topUp;
    const Case cases[] = {
        {"top-up with its payment",
            [&]() -> std::unique_ptr<DialogPresenter> {
                ModGlobal::setCurrentAccountID(account);
                const QString path = wire.locator();
                topUp.emplace(TopUpInPayment{
                    [account, path](DataAccessInterface& e, const std::optional<TopUpPayment>& p) {
                        // The amount comes from the payment at the moment of OK, so the corrected
                        // 20.00 really reaches the second write and can be compared with the 10.00
                        // that was stored.
                        return e.changeAccountAs(0, path, account, {}, {}, {}, p ? p->amount : 0.0, p);
                    },
                    KeyedWrite()});
                auto dialog = payment(QStringLiteral("PayAccount"), 10, QStringLiteral("Bar"));
                dialog->setTopUp(&*topUp);
                return dialog;
            },
            "INSERT INTO Tbl_Payments", twenty, pay},
        {"payment of an account alone",
            [&]() -> std::unique_ptr<DialogPresenter> {
                // No top-up is attached here: the payment row is written but the balance stays
                // where the first case left it.
                ModGlobal::setCurrentAccountID(account);
                return payment(QStringLiteral("PayAccount"), 10, QStringLiteral("Bar"));
            },
            "INSERT INTO Tbl_Payments", twenty, pay},
        {"stock editor",
            [&]() -> std::unique_ptr<DialogPresenter> {
                ModGlobal::setCurrentStockID(cola);
                auto editor = std::make_unique<NewStock>(presenterServices());
                for (const auto& [field, value] : {std::pair{"txtStockName", "Cola"}, {"txtSinglePrice", "1,5"},
                         {"txtDescription", ""}, {"txtQuantity", "0"}, {"txtInputDate", ""}})
                    editor->setField(QString::fromLatin1(field), QString::fromLatin1(value));
                // The boxes first get the values as stored, then the action is set, and only then
                // is the quantity changed to 16, as when a loaded editor is typed in.
                editor->setAction(QStringLiteral("EditStockItem"));
                editor->setField(QStringLiteral("txtQuantity"), QStringLiteral("16"));
                return editor;
            },
            "UPDATE Tbl_WareHouse",
            [](DialogPresenter& d) {
                d.setField(QStringLiteral("txtQuantity"), QStringLiteral("40"));
                d.setField(QStringLiteral("txtSinglePrice"), QStringLiteral("1,8"));
            },
            [](DialogPresenter& d) { static_cast<NewStock&>(d).CmdSave_Click(); }},
    };
    // The cases share one database and are not reset in between, so the totals after the loop add
    // up over them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DialogPresenter> dialog = c.open();
        // Only the answer is lost: the server has committed by the time OK returns with its
        // failure.
        wire.loseAnswerOfCommit(QString::fromLatin1(c.lostAfter));
        prompter.answer(Answer::Ok);
        c.ok(*dialog);
        ASSERT_TRUE(wire.lost());
        EXPECT_FALSE(dialog->completed());
        // The boxes keep what was sent until OK again has an answer; the correction here is typed past them.
        EXPECT_TRUE(dialog->fieldsFrozen());
        EXPECT_FALSE(dialog->isControlEnabled(
            QString::fromLatin1(std::string_view(c.name) == "stock editor" ? "txtQuantity" : "txtPaymentMode")));
        // Taken after the first try was stored and before the correction. The refused second OK
        // has to leave these four values exactly as they are.
        const QVariantList stored{db().scalar(balance), db().scalar(paid),
            db().scalar(QStringLiteral("SELECT Quantity FROM Tbl_WareHouse")),
            db().scalar(QStringLiteral("SELECT SinglePrice FROM Tbl_Stocks"))};
        c.correct(*dialog);
        prompter.answer(Answer::Ok);
        c.ok(*dialog);
        EXPECT_FALSE(dialog->completed());
        // The retry must not be passed off as a success. Otherwise the cashier would believe the
        // corrected values had been stored.
        EXPECT_NE(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
        EXPECT_TRUE(prompter.lastQuestion().text.contains(QStringLiteral("nicht gespeichert")))
            << prompter.lastQuestion().text.toStdString();
        // A refusal is a definite outcome, unlike the lost answer before it, so the boxes can be
        // changed again.
        EXPECT_FALSE(dialog->fieldsFrozen()) << "the refusal is an answer";
        // The extra parentheses keep the commas of the list from being read as separate arguments
        // of the macro.
        EXPECT_EQ((QVariantList{db().scalar(balance), db().scalar(paid),
                      db().scalar(QStringLiteral("SELECT Quantity FROM Tbl_WareHouse")),
                      db().scalar(QStringLiteral("SELECT SinglePrice FROM Tbl_Stocks"))}),
            stored);
    }
    // 100.00 plus the one top-up of 10.00 is 110.00, and the two payments of 10.00 make 20.00. The
    // stock keeps 16 pieces at 1.50; neither 20.00, 40 pieces nor 1.80 got through.
    EXPECT_DOUBLE_EQ(db().scalar(balance).toDouble(), 110.0);
    EXPECT_DOUBLE_EQ(db().scalar(paid).toDouble(), 20.0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Quantity FROM Tbl_WareHouse")).toInt(), 16);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT SinglePrice FROM Tbl_Stocks")).toDouble(), 1.5);
}

// An order's payment on a server that stops as its COMMIT goes out: the window thread keeps turning (a timer on it
// fires), the OK goes off at once and the window says after half a second how long it waits; a press of OK
// meanwhile starts no second write. One message, and the server stores the payment once it runs again.
TEST_P(SalesDialogsTest, APaymentOnAStoppedServerLeavesTheWindowFreeAndTakesNoSecondPress)
{
    // Stopping a server affects whoever uses it, so the test needs PostgreSQL and a cluster it
    // started itself.
    if (GetParam() != Database::Backend::PostgreSQL || !cafe::test::PgTestCluster::instance().ownCluster())
        GTEST_SKIP() << "needs a PostgreSQL server of the test's own to stop";
    form("Bar");
    ModGlobal::setCurrentOrderID(int(insertRow(QStringLiteral("Tbl_Orders"),
        {{"UserID", 0}, {"ComputerID", 0}, {"EmployeeID", 0}, {"PaymentFormID", 0}, {"TotalPrice", 10.0},
            {"Done", true}, {"Payed", false}})));
    SystemClock realTime; // the server's pause is real time
    CallWaitOverlay waitShown(realTime);
    auto p = payment(QStringLiteral("PayOrderOnDesk"), 10, QStringLiteral("Bar"));
    // The window's combo shows only entries of its list. The list is filled and the form picked
    // again before the window is built, or the combo would have nothing to show for "Bar".
    p->setItems(QStringLiteral("txtPaymentMode"), {QStringLiteral("Bar")});
    p->setField(QStringLiteral("txtPaymentMode"), QStringLiteral("Bar"));
    frmPaymentMode window(*p);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, cafe::test::ProgramWaitMs));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    // The longest the window thread went without its timer: a thread held by the call would go the call's whole
    // wait without it, a free one on a loaded machine a fraction of that, however few its ticks. The same ticks look
    // for the wait's line, and once it shows, see OK off and press it.
    constexpr auto callWait = 3s;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    // True only while the press of OK is being handled, so the ticks before and after it do not
    // take an old or later line for this wait.
    bool calling = false;
    bool okOff = false;
    QString said;
    QTimer tick;
    // Runs inside the press of OK, and only if the call lets the window thread handle its events.
    // A blocked thread gets no tick at all.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Keeps the largest distance between two ticks. Ticks at 20, 40 and 540 ms would give 500.
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
        auto* line = window.findChild<QLabel*>(QStringLiteral("lblDatabaseWait"));
        // Lets the rest run once: during the call, with the line visible, and with no text noted
        // yet. Without the check on said, each later tick would press OK again.
        if (!calling || !said.isEmpty() || !line || !line->isVisible())
            return;
        said = line->text();
        // Read before the second press, so that it records what the waiting call did to the button
        // and not what the press did.
        okOff = !ok->isEnabled();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    tick.start(20);
    QElapsedTimer since;
    {
        cafe::test::PauseAtCommit pause(
            cafe::test::PgTestCluster::instance(), QStringLiteral("INSERT INTO Tbl_Payments"), callWait);
        prompter.answer(Answer::Ok);
        since.start();
        calling = true;
        // The click returns only when its handler is done, so the whole wait lies between the two
        // assignments to calling.
        QTest::mouseClick(ok, Qt::LeftButton);
        calling = false;
        ASSERT_TRUE(pause.paused());
    }
    const qint64 waited = since.elapsed();
    // Counts the stretch since the last tick as well. A thread blocked for the whole call has no
    // tick to measure: with the last one at 20 ms and the call back at 3020 ms the gap is 3000,
    // which fails the check below.
    longestGap = std::max(longestGap, clock.elapsed() - lastTick);
    EXPECT_LT(longestGap, qint64(std::chrono::milliseconds(callWait).count()))
        << "the window thread was held " << longestGap << " ms of " << waited;
    ASSERT_FALSE(said.isEmpty()) << "no line of the wait showed in the " << waited << " ms the call waited";
    EXPECT_TRUE(okOff);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Warte auf die Datenbank"))) << said.toStdString();
    EXPECT_TRUE(ok->isEnabled()) << "back once the call is done";
    // Gives queued events their turn before the messages are counted, so a second message raised
    // late is not missed.
    test::settle();
    ASSERT_EQ(prompter.questions().size(), 1) << "the failure alone";
    // What failed, and that its outcome is unknown, before the server's words.
    const QString told = prompter.questions().at(0).text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Ob die Zahlung von %1 gebucht wurde, ist nicht bekannt")
                                    .arg(Regional::currencyText(10))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Der Datenbankserver antwortet nicht"))) << told.toStdString();
    EXPECT_FALSE(p->completed());
    ASSERT_TRUE(cafe::test::PausedPgServer::answersAgain(locator()));
    // The server finishes the COMMIT after it goes on, so the row may take a moment to appear.
    ASSERT_TRUE(cafe::test::waitFor([&] { return payments() == 1; }, cafe::test::ProgramWaitMs));
    // The count is checked once more after the queued events, because a second write started by
    // the extra press could arrive later than the first row.
    test::settle();
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(prompter.questions().size(), 1);
}

// The stock editor's save whose answer was lost after the server stored it: OK again is told that the first try
// was stored, adds no delivery twice and is no taken name.
TEST_P(SalesDialogsTest, OkAgainAfterALostAnswerStoresTheStockEditorsSaveOnce)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    const int cola = int(insertRow(QStringLiteral("Tbl_Stocks"), {{"StockName", "Cola"}, {"SinglePrice", 1.5}}));
    // Cola starts with 10 pieces, the same number the editor is loaded with below.
    db().exec(QStringLiteral("INSERT INTO Tbl_WareHouse (StockID, Quantity, InputDate) VALUES (?, 10, '')"), {cola});
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    struct Case {
        const char* action;
        const char* name;
        const char* quantity;
        const char* lostAfter;
        int stored;
    };
    // For Cola the quantity goes from 10 to 16. Booking the difference of 6 twice would give 22.
    // For the new item, a second try that forgot the first would meet the name "Tee" as already
    // taken.
    const Case cases[] = {
        {"EditStockItem", "Cola", "16", "UPDATE Tbl_WareHouse", 16},
        {"CreateStockItem", "Tee", "24", "INSERT INTO Tbl_WareHouse", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ModGlobal::setCurrentStockID(cola);
        NewStock editor(presenterServices());
        for (const auto& [field, value] : {std::pair{"txtStockName", c.name}, {"txtSinglePrice", "1,5"},
                 {"txtDescription", ""}, {"txtQuantity", "10"}, {"txtInputDate", ""}})
            editor.setField(QString::fromLatin1(field), QString::fromLatin1(value));
        editor.setAction(QString::fromLatin1(c.action));
        editor.setField(QStringLiteral("txtQuantity"), QString::fromLatin1(c.quantity));
        // Armed for the warehouse statement, which differs between an edit and a new item.
        wire.loseAnswerOfCommit(QString::fromLatin1(c.lostAfter));
        prompter.answer(Answer::Ok);
        editor.CmdSave_Click();
        ASSERT_TRUE(wire.lost());
        EXPECT_FALSE(editor.completed());
        // Finds the quantity by the item's name, as the ID of the newly created one is not known
        // to the test.
        const QString quantity = QStringLiteral(
            "SELECT w.Quantity FROM Tbl_Stocks s JOIN Tbl_WareHouse w ON w.StockID = s.ID WHERE s.StockName = ?");
        EXPECT_EQ(db().scalar(quantity, {QString::fromLatin1(c.name)}).toInt(), c.stored) << "the server stored it";
        prompter.answer(Answer::Ok);
        editor.CmdSave_Click();
        EXPECT_TRUE(editor.completed()) << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
        EXPECT_EQ(db().scalar(quantity, {QString::fromLatin1(c.name)}).toInt(), c.stored);
        // The name occurs once in the table, so the retry of the new item has not added a second
        // one.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Stocks WHERE StockName = ?"),
                      {QString::fromLatin1(c.name)})
                      .toInt(),
            1);
    }
}

// A new customer, employee or payment form whose answer was lost after the server stored it: OK again is told that
// the first try was stored, stores no second row and is no taken name.
TEST_P(SalesDialogsTest, OkAgainAfterALostAnswerCreatesTheRecordOnce)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    using Fields = std::initializer_list<std::pair<const char*, const char*>>;
    // One row per editor. The slot of OK is given by name because it differs between the classes
    // while open() returns their base class.
    const struct {
        const char* table;
        const char* action;
        const char* ok; // the dialog's OK
        std::function<std::unique_ptr<DialogPresenter>()> open;
        Fields fields;
        const char* stored; // the new row, by its name
    } cases[] = {
        {"Tbl_Users", "CreateUser", "cmdOK_Click", [&] { return std::make_unique<NewUser>(presenterServices(), operations); },
            {{"txtFirstName", "Nora"}, {"txtLastName", "Neu"}}, "FirstName = 'Nora' AND LastName = 'Neu'"},
        {"Tbl_Employees", "CreateEmployee", "CmdSave_Click",
            [&] {
                // The security level is picked from a list, so the list is filled before the field
                // is set to 8.
                auto employee = std::make_unique<NewEmployee>(presenterServices());
                employee->addListItems(QStringLiteral("txtSecurityLevel"), securityLevels());
                return employee;
            },
            {{"txtFirstName", "Nora"}, {"txtLastName", "Neu"}, {"txtPassword", "geheim"}, {"txtSecurityLevel", "8"}},
            "FirstName = 'Nora' AND LastName = 'Neu'"},
        {"Tbl_PaymentForms", "CreatePaymentForm", "cmdOK_Click", [&] { return std::make_unique<NewPaymentForm>(presenterServices()); },
            {{"txtPaymentForm", "Karte"}}, "PaymentForm = 'Karte'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const std::unique_ptr<DialogPresenter> dialog = c.open();
        dialog->setAction(QString::fromLatin1(c.action));
        for (const auto& [box, value] : c.fields)
            dialog->setField(QString::fromLatin1(box), QString::fromLatin1(value));
        // Table name and condition together, in the form count() takes. The condition names the
        // new record alone, whatever other rows the table holds.
        const QString rows = QStringLiteral("%1 WHERE %2").arg(table, QLatin1String(c.stored));
        wire.loseAnswerOfCommit(QStringLiteral("INSERT INTO ") + table);
        prompter.answer(Answer::Ok);
        // invokeMethod() returns false when there is no such slot, so a misspelt name in the table
        // fails here and does not pass for a click without effect.
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog.get(), c.ok));
        ASSERT_TRUE(wire.lost());
        EXPECT_FALSE(dialog->completed());
        EXPECT_EQ(count(rows), 1) << "the server stored it";
        prompter.answer(Answer::Ok);
        // The same dialog with the same values. A fresh dialog would be a new record and would
        // rightly find the name taken.
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog.get(), c.ok));
        EXPECT_TRUE(dialog->completed()) << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
        EXPECT_EQ(count(rows), 1);
    }
}

// The order is paid while this dialog is open, at another counter or by an earlier dialog of this counter: OK is
// refused as the order is paid, and so is OK again; neither says that a first try of this dialog was stored, and
// the order is paid once.
TEST_P(SalesDialogsTest, AnOrderPaidElsewhereIsNeverTakenForThisDialogsPayment)
{
    form("Bar");
    const struct {
        const char* payer;
        std::function<void(int order)> pay;
    } cases[] = {
        {"another counter",
            [&](int order) {
                // Pays through the data access directly, without a dialog or the program's
                // globals, as another machine would.
                ObjectFactory::createDataAccess(modDataAccess::progId())
                    ->processPaymentForOrder(0, locator(), order, 0, 0, QStringLiteral("Bar"), 10.0, false);
            }},
        {"an earlier dialog of this counter",
            [&](int) {
                // Pays from the same counter with its own dialog. The ASSERT leaves only this
                // lambda; the test goes on after it.
                auto earlier = payment(QStringLiteral("PayOrderOnDesk"), 10, QStringLiteral("Bar"));
                earlier->cmdOK_Click();
                ASSERT_TRUE(earlier->completed());
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payer);
        // Each case needs an unpaid order of its own, since the one before is paid by the end of
        // its round.
        const int order = int(insertRow(QStringLiteral("Tbl_Orders"),
            {{"UserID", 0}, {"ComputerID", 0}, {"EmployeeID", 0}, {"PaymentFormID", 0}, {"TotalPrice", 10.0},
                {"Done", true}, {"Payed", false}}));
        ModGlobal::setCurrentOrderID(order);
        // Opened before the order is paid, so the dialog starts from an order that is still open
        // and meets the change only on OK.
        auto p = payment(QStringLiteral("PayOrderOnDesk"), 10, QStringLiteral("Bar"));
        c.pay(order);
        // The second OK matters because the first has failed by then. It must not take the payment
        // found in the table for its own.
        for (const char* attempt : {"first OK", "OK again"}) {
            SCOPED_TRACE(attempt);
            prompter.answer(Answer::Ok);
            p->cmdOK_Click();
            EXPECT_FALSE(p->completed());
            EXPECT_NE(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
            EXPECT_TRUE(prompter.lastQuestion().text.contains(QStringLiteral("schon bezahlt")))
                << prompter.lastQuestion().text.toStdString();
        }
        // Counted by order, because the payment of the case before is still in the table.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments WHERE OrderID = ?"), {order}).toInt(),
            1);
    }
}

// Ticking the special offer both unlocks the amount and moves the focus to it. An entry that is no
// number is then refused at that box with the typed text quoted, and the dialog stays open.
TEST_P(SalesDialogsTest, TheAmountIsLockedUntilASpecialOfferAndTextIsNoAmount)
{
    auto p = payment(QStringLiteral("PayAccount"), 5, QStringLiteral("Bar"));
    EXPECT_TRUE(p->isControlLocked(QStringLiteral("txtAmount")));
    p->setField(QStringLiteral("chkSpecialOffer"), true);
    p->chkSpecialOffer_Click();
    EXPECT_FALSE(p->isControlLocked(QStringLiteral("txtAmount")));
    EXPECT_EQ(p->focusControl(), "txtAmount");
    p->setField(QStringLiteral("txtAmount"), QStringLiteral("abc"));
    prompter.answer(Answer::Ok);
    p->cmdOK_Click();
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Betrag: \"abc\" ist kein Betrag")));
    EXPECT_FALSE(p->completed());
}

// The default survives the dialog that set it. "Gutschein" is second in the list of the next
// dialog, so a default that was not stored would show as "Bar", the first entry.
TEST_P(SalesDialogsTest, TheDefaultIsWhatTheNextDialogStartsWith)
{
    auto p = payment(QStringLiteral("PayAccount"), 5, QStringLiteral("Gutschein"));
    p->cmdSetDefault_Click();
    auto next = payment(QStringLiteral("PayAccount"), 5, QString());
    // The helper activated the dialog before it had this list. The starting form depends on the
    // entries, so they are filled in and the activation is run again.
    next->setItems(QStringLiteral("txtPaymentMode"), {QStringLiteral("Bar"), QStringLiteral("Gutschein")});
    next->Form_Activate();
    EXPECT_EQ(next->text(QStringLiteral("txtPaymentMode")), "Gutschein");
}

// Runs the program's own way of opening the payment dialog and checks that its return value tells
// a booking from a dialog that was left.
TEST_P(SalesDialogsTest, ShowPaymentModeReportsWhetherTheDialogBooked)
{
    form("Bar");
    ModGlobal::setCurrentAccountID(int(insertRow(QStringLiteral("Tbl_Accounts"),
        {{"UserID", 0}, {"UserName", "anna"}, {"RootCafe", "CC"}, {"AccountAmount", 5.0}})));
    ProgramDialogs program;
    // The same services as elsewhere, but with the real dialog registry, so that showPaymentMode()
    // creates the dialog registered below.
    OperationServices real{prompter, data, program, fillers, progress, panels, printer, {}};
    modOperations programOperations{real};
    // Captured by reference in the registered dialog: the loop changes it, and the next dialog
    // opened picks up the new form.
    QString chosen;
    program.registerDialog(QStringLiteral("frmPaymentMode"), [&] {
        auto* p = new PaymentMode({prompter, panels, &program}, data, {});
        // Plays the cashier while the dialog is modal, since showPaymentMode() does not return to
        // the test before the dialog is closed.
        p->whileModal = [&](DialogPresenter& d) {
            auto& m = static_cast<PaymentMode&>(d);
            m.setField(QStringLiteral("txtAmount"), QStringLiteral("5,00 €"));
            m.setField(QStringLiteral("txtPaymentMode"), chosen);
            prompter.answer(Answer::Ok);
            m.cmdOK_Click();
            // A refused payment leaves the dialog open and it has to be cancelled, or the modal
            // call would not end. A booked one has closed itself.
            if (m.isShown())
                m.cmdCancel_Click();
        };
        return ProgramDialogs::Loaded{p, p};
    });
    for (const char* f : {"Scheck", "Bar"}) {
        chosen = QString::fromLatin1(f);
        program.dialog(QStringLiteral("frmPaymentMode")).setAction(QStringLiteral("PayAccount"));
        // "Scheck" is no payment form here, so that dialog is refused and cancelled and gives
        // false; "Bar" books and gives true.
        EXPECT_EQ(programOperations.showPaymentMode(5), chosen == QLatin1String("Bar")) << f;
        test::settle();
    }
    prompter.answer(Answer::Ok); // the booked dialog asked nothing: one answer is left
    EXPECT_EQ(payments(), 1);
}

// ---- payment forms

TEST_P(SalesDialogsTest, TheReservedNameAndDuplicatesAreRefusedButARenameToAnExistingNameWorks)
{
    const qint64 bar = form("Bar");
    form("Karte");
    // For the check only zero or not zero counts: zero expects the save to go through, anything
    // else a message. The number itself is not compared.
    struct Case {
        const char* action;
        const char* name;
        int error;
    };
    // The rename comes last on purpose. It turns "Bar" into "Karte", and the attempt to create a
    // second "Bar" before it needs the old name still there. "account" in small letters is refused
    // like the reserved name itself, both for a new form and for a rename.
    for (const Case& c : {Case{"CreatePaymentForm", "account", 170}, Case{"EditPaymentForm", "account", 170},
             Case{"CreatePaymentForm", "Bar", 150}, Case{"EditPaymentForm", "Karte", 0}}) {
        ModGlobal::setCurrentPaymentFormID(int(bar));
        NewPaymentForm editor(presenterServices());
        editor.setAction(QString::fromLatin1(c.action));
        editor.setField(QStringLiteral("txtPaymentForm"), QString::fromLatin1(c.name));
        if (c.error)
            prompter.answer(Answer::Ok);
        editor.cmdOK_Click();
        EXPECT_EQ(editor.completed(), c.error == 0) << c.action << c.name;
    }
    EXPECT_EQ(prompter.questions().at(0).text,
        "Sie haben ein reserviertes Schlüsselwort verwendet. Dies ist leider nicht erlaubt.");
    // Two rows called "Karte": the one inserted at the start and the renamed "Bar". Only creating
    // checks for an existing name.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_PaymentForms WHERE PaymentForm = 'Karte'")).toInt(),
        2);
}

// A payment form or goods without a name, a stock level that is no whole number and a price past the four decimals
// its column keeps are refused at their box; nothing is stored.
TEST_P(SalesDialogsTest, TheSalesEditorsRefuseANamelessOrMistypedEntryAtItsBox)
{
    const qint64 bar = form("Bar");
    ModGlobal::setCurrentPaymentFormID(int(bar));
    struct Case {
        const char* action;
        const char* box;
        const char* typed;
        const char* told;
    };
    // A name of blanks counts as no name. The price fails on its fifth decimal, while the 1,2346
    // filled in below has four and passes. For the quantity a fraction and a number past the upper
    // limit are refused with different texts.
    for (const Case& c : {Case{"CreatePaymentForm", "txtPaymentForm", "", "Zahlungsart: Bitte geben Sie einen Namen ein."},
             Case{"EditPaymentForm", "txtPaymentForm", "  ", "Zahlungsart: Bitte geben Sie einen Namen ein."},
             Case{"CreateStockItem", "txtStockName", " ", "Warenname: Bitte geben Sie einen Namen ein."},
             Case{"CreateStockItem", "txtQuantity", "2,5", "Menge: \"2,5\" ist keine ganze Zahl."},
             Case{"CreateStockItem", "txtQuantity", "1000001", "Menge: Erlaubt ist eine ganze Zahl von"},
             Case{"CreateStockItem", "txtSinglePrice", "1,23456", "Verkaufspreis: \"1,23456\" ist kein Betrag."}}) {
        SCOPED_TRACE(std::string(c.action) + " " + c.box + " " + c.typed);
        const bool stock = QLatin1String(c.action) == QLatin1String("CreateStockItem");
        std::unique_ptr<DialogPresenter> editor;
        if (stock) {
            // The boxes get valid values first, so that the one wrong entry written over them
            // below is the only reason for a refusal.
            editor = std::make_unique<NewStock>(presenterServices());
            editor->setField(QStringLiteral("txtStockName"), QStringLiteral("Cola"));
            editor->setField(QStringLiteral("txtSinglePrice"), QStringLiteral("1,2346"));
            editor->setField(QStringLiteral("txtQuantity"), QStringLiteral("10"));
        } else {
            editor = std::make_unique<NewPaymentForm>(presenterServices());
        }
        editor->setAction(QString::fromLatin1(c.action));
        // Set last, over the valid value, and after the action.
        editor->setField(QString::fromLatin1(c.box), QString::fromUtf8(c.typed));
        prompter.answer(Answer::Ok);
        if (stock)
            static_cast<NewStock&>(*editor).CmdSave_Click();
        else
            static_cast<NewPaymentForm&>(*editor).cmdOK_Click();
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QString::fromUtf8(c.told)))
            << prompter.lastQuestion().text.toStdString();
        // The focus has to land on the box at fault, so the message and the place to correct it
        // belong together.
        EXPECT_EQ(editor->focusControl(), QString::fromLatin1(c.box));
        EXPECT_FALSE(editor->completed());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_PaymentForms")).toInt(), 2) << "ACCOUNT and Bar";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Stocks")).toInt(), 0);
}

// Adds the list window of the payment forms with four rows besides the reserved one, and the
// presenter that handles its commands.
class PaymentFormsListTest : public SalesDialogsTest {
protected:
    // The rows are inserted before the list is shown, because the grid is filled at that moment.
    // The base SetUp runs first and provides the database.
    void SetUp() override
    {
        SalesDialogsTest::SetUp();
        // Kept in the order of insertion, while the list is sorted by name. ids[0] is "Bar", which
        // stands in row 1 of the grid.
        ids = {form("Bar"), form("Karte"), form("Scheck"), form("Gutschein")};
        general.showPaymentForms();
        window = windows.find(QStringLiteral("frmPaymentForms"));
        ASSERT_NE(window, nullptr);
        list = std::make_unique<PaymentFormsWindow>(*window, prompter, panels, operations, general);
    }
    void TearDown() override
    {
        list.release(); // a child of its window
        SalesDialogsTest::TearDown();
    }
    // The names now in the table, sorted, so a test can compare them with a fixed list. "ACCOUNT"
    // is among them although SetUp does not insert it.
    QStringList names()
    {
        QStringList n;
        const ResultTable t = db().query(QStringLiteral("SELECT PaymentForm FROM Tbl_PaymentForms ORDER BY PaymentForm"));
        for (int r = 0; r < t.rowCount(); ++r)
            n << t.value(r, 0).toString();
        return n;
    }

    std::vector<qint64> ids;
    // The order of these members counts: each of the objects below takes references to ones
    // declared above it, from the windows through the renderers and the command services to
    // general.
    ListWindows windows;
    ListRenderers others{RenderServices{prompter, progressClock, progress, panels, windows, {}}};
    NoScreen screen;
    SalesRenderers renderers{others, others.services(), screen};
    CommandServices command{prompter, data, renderers, windows, progress, [](bool) {}, {}};
    modGeneral general{command};
    // Belongs to the window collection; this is only a shortcut to it, set in SetUp.
    ListWindow* window = nullptr;
    std::unique_ptr<PaymentFormsWindow> list;
};

// A selection is given as anchor and end, and the end may lie above the anchor. From 3 to 1 it
// covers Karte, Gutschein and Bar, the same rows as from 1 to 3.
TEST_P(PaymentFormsListTest, UpwardAndDownwardSelectionsDeleteTheSameRowsAndAccountStays)
{
    // Rows by name: ACCOUNT, Bar, Gutschein, Karte, Scheck.
    ListModel& grid = window->list();
    ASSERT_EQ(grid.writtenRows(), 5);
    grid.setSelection(3, 1); // upward, from Karte to Bar
    prompter.answer(Answer::Yes);
    list->CmdDelete_Click();
    EXPECT_EQ(names(), QStringList({"ACCOUNT", "Scheck"}));

    // After the deletion row 0 is still "ACCOUNT". Two answers are queued: one for the question
    // whether to delete, one for the refusal after it.
    grid.setSelection(0, 0);
    prompter.answer(Answer::Yes).answer(Answer::Ok);
    list->CmdDelete_Click();
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical) << "the reserved row stays";
    EXPECT_TRUE(names().contains("ACCOUNT"));
}

// A deletion is done for the whole selection or not at all. In both cases three rows are selected
// and one or more may not go, so the list has to be complete afterwards.
TEST_P(PaymentFormsListTest, ARefusedRowKeepsTheRowsSelectedWithItAndIsToldOnce)
{
    // Rows by name: ACCOUNT, Bar, Gutschein, Karte, Scheck.
    struct Case {
        // With told left empty only the number of messages is checked and not the wording.
        const char* what;
        int level;
        int from, to;
        QString told;
    };
    const QList<Case> cases{
        {"the reserved row among them", 0, 0, 2, {}},
        {"a level that may not", 4, 1, 3, modGeneral::actionDeniedText()},
    };
    for (const Case& c : cases) {
        ModGlobal::setLoggedInSecurityLevel(c.level);
        window->list().setSelection(c.from, c.to);
        // The count before the click, so each case checks only what it added: the question and one
        // refusal, even with three rows selected.
        const qsizetype asked = prompter.questions().size();
        prompter.answer(Answer::Yes).answer(Answer::Ok);
        list->CmdDelete_Click();
        ASSERT_EQ(prompter.questions().size(), asked + 2) << c.what;
        if (!c.told.isEmpty()) {
            EXPECT_EQ(prompter.lastQuestion().text, c.told) << c.what;
        }
        EXPECT_EQ(names(), QStringList({"ACCOUNT", "Bar", "Gutschein", "Karte", "Scheck"})) << c.what;
        // Both queued answers were used, so nothing is left over for the next case to take.
        prompter.expectEmpty();
    }
}

// Editing needs exactly one row. With all selected and with none there is a message each and no
// editor.
TEST_P(PaymentFormsListTest, EditTakesOneRowOnly)
{
    ListModel& grid = window->list();
    list->mnuSelectAll_Click();
    prompter.answer(Answer::Ok);
    list->cmdEdit_Click();
    EXPECT_EQ(prompter.lastQuestion().text, "Die Aktion kann nicht an mehreren Objekten gleichzeitig ausgeführt werden.");
    // -1 stands for no current row and also ends the selection of all rows made before.
    grid.setCurrentRow(-1);
    prompter.answer(Answer::Ok);
    list->cmdEdit_Click();
    EXPECT_EQ(prompter.lastQuestion().text, "Bitte wählen Sie einen Eintrag aus der Liste.");
    grid.setCurrentRow(1);
    list->cmdEdit_Click();
    // Row 1 of the sorted list is "Bar", the first form inserted. Its ID has to be handed on, not
    // the row number.
    EXPECT_EQ(ModGlobal::getCurrentPaymentFormID(), int(ids.at(0)));
    EXPECT_EQ(fillers.calls.value(0), "fillPaymentForm");
}

// ---- hourly rates

TEST_P(SalesDialogsTest, RatesShowPerHourAndStorePerMinuteAndTheProgramEnds)
{
    // Stored per minute: 0.05 shows as 3 per hour and 0.02 as 1,2. The wait of 2500 ms shows as 2
    // whole seconds.
    engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, 2500, QStringLiteral("linear"), 5);
    // Opens a log entry for the employee, so that there is one to be closed when saving ends the
    // program.
    ModGlobal::setLoginTime(Regional::dateText(clock().now()));
    data.dbSetEmployeeLogDateStart(1, ModGlobal::getLoginTime());
    int ended = 0;
    // The last argument is called in place of ending the program; the test only counts the calls.
    SetRate rates(presenterServices(), data, quiet.general, clock(), [&] { ++ended; });
    EXPECT_EQ(rates.text(QStringLiteral("txtMaxRate")), "3");
    EXPECT_EQ(rates.text(QStringLiteral("txtMinRate")), "1,2");
    EXPECT_EQ(rates.text(QStringLiteral("txtWaitForRecalcAfterLogin")), "2");
    EXPECT_TRUE(rates.isChecked(QStringLiteral("optDynamicLinear")));
    // Typed per hour: 4,5 divided by 60 is the 0.075 expected below. The minimum amount on the
    // next line is plain money and is stored as typed.
    rates.setField(QStringLiteral("txtMaxRate"), QStringLiteral("4,5"));
    rates.setField(QStringLiteral("txtMinAmountForTouristAccount"), QStringLiteral("7,5"));

    // The save asks first because it ends the program. With No neither happens, and the rate stays
    // at 0.05.
    prompter.answer(Answer::No);
    rates.cmdOK_Click();
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT MaxRate FROM Tbl_Rate")).toDouble(), 0.05, 1e-9);

    prompter.answer(Answer::Yes);
    rates.cmdOK_Click();
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT MaxRate FROM Tbl_Rate")).toDouble(), 0.075, 1e-9);
    // The box held 2, so 2000 ms are written back and the half second of the stored 2500 is gone
    // after a save.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT WaitForRecalcAfterLogin FROM Tbl_Rate")).toInt(), 2000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DynamicMode FROM Tbl_Rate")).toString(), "Linear");
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TouristMinimumAmount FROM Tbl_Rate")).toDouble(), 7.5);
    // One call in all: the answer No before did not end the program.
    EXPECT_EQ(ended, 1);
    // The entry opened at the start has an end now, so the employee was logged out along with the
    // program's end.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DateEnd FROM Tbl_EmployeeLog")).isNull());
}

// The slider covers 1 to 60 seconds. A stored 0 is shown as 1 and 90000 ms as 60, while 7000 ms
// lie within the range and stay 7.
TEST_P(SalesDialogsTest, TheWaitBoxAndItsSliderAgreeWhenTheStoredWaitIsOutsideTheSlidersRange)
{
    for (const auto& [storedMs, shown] : {std::pair{0, 1}, std::pair{90000, 60}, std::pair{7000, 7}}) {
        engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, storedMs, QStringLiteral("linear"), 5);
        SetRate rates(presenterServices(), data, quiet.general, clock(), [] {});
        frmSetRate form(rates);
        auto* slider = form.findChild<QSlider*>(QStringLiteral("SlideWait"));
        auto* box = form.findChild<QLineEdit*>(QStringLiteral("txtWaitForRecalcAfterLogin"));
        ASSERT_TRUE(slider && box);
        EXPECT_EQ(slider->value(), shown) << storedMs;
        EXPECT_EQ(box->text(), QString::number(shown)) << storedMs;
        // The presenter has to hold the shown value as well. If it kept the stored one, OK would
        // save something other than the window shows.
        EXPECT_EQ(rates.text(QStringLiteral("txtWaitForRecalcAfterLogin")), QString::number(shown)) << storedMs;
    }
}

TEST_P(SalesDialogsTest, ARefusedRateKeepsTheProgramRunningAndTheTypingGoesOnInItsBox)
{
    engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, 1000, QString(), 5);
    int ended = 0;
    SetRate rates(presenterServices(), data, quiet.general, clock(), [&] { ++ended; });
    EXPECT_TRUE(rates.isChecked(QStringLiteral("optDynamicExponetial")));
    const char* const waitLabel = "Wartezeit für Satzupdate nach Login [sec.]: ";
    // Each entry fails for its own reason: nothing typed, a letter after the number, a number too
    // large, no number, a fraction, a negative number and one just past the longest wait allowed.
    for (const auto& [box, typed, label] : {std::tuple{"txtCurrentRate", "", "Aktueller Stundensatz: "},
             std::tuple{"txtMaxRate", "4,5x", "Maximaler Stundensatz: "},
             std::tuple{"txtWaitForRecalcAfterLogin", "99999999999999", waitLabel},
             std::tuple{"txtWaitForRecalcAfterLogin", "abc", waitLabel},
             std::tuple{"txtWaitForRecalcAfterLogin", "2,5", waitLabel},
             std::tuple{"txtWaitForRecalcAfterLogin", "-1", waitLabel},
             std::tuple{"txtWaitForRecalcAfterLogin", "3601", waitLabel}}) {
        const QString control = QString::fromLatin1(box);
        rates.setField(control, QString::fromUtf8(typed));
        const qsizetype asked = prompter.questions().size();
        prompter.answer(Answer::Ok); // checked before the program asks to end
        rates.cmdOK_Click();
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QString::fromUtf8(label))) << box;
        EXPECT_EQ(prompter.questions().size(), asked + 1) << "no question to end the program";
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation) << box;
        EXPECT_EQ(rates.focusControl(), control);
        // A valid value goes back in, so that the next round meets only its own wrong entry and
        // not the one before.
        rates.setField(control, QStringLiteral("3"));
    }
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(rates.completed());
}

// The level is checked before the dialog is made: the registry has no rate dialog afterwards, so
// no rate was ever on the screen.
TEST_P(SalesDialogsTest, LevelFourNeverSeesTheRates)
{
    ModGlobal::setLoggedInSecurityLevel(4);
    prompter.answer(Answer::Ok);
    operations.showSetRate();
    EXPECT_EQ(dialogs.get("frmSetRate"), nullptr);
}

// Rates that cannot be read (on SQLite a file that is no database, on PostgreSQL a server that takes no connection)
// are told once, by what failed and why; no box shows a 0 the cafe never set, the rate dialog does not open and
// stores nothing, and the guest's dialog is not filled with a 0 that its OK would store as his money.
TEST_P(SalesDialogsTest, RatesThatCannotBeReadAreToldAndNoZeroIsShown)
{
    // Proper rates are stored first in the readable database. The last check finds the 0.05
    // unchanged, which shows that the failed dialogs wrote nothing there.
    engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, 2500, QStringLiteral("linear"), 5);
    const QString unreadable = unreadableLocator();
    const QString guest = RecordString::join({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("g1CC"), QStringLiteral("g1CC"), QStringLiteral("g1CC"), QStringLiteral("CC"),
        QStringLiteral("geheim"), QStringLiteral("FLAT"), QStringLiteral("0"), QString(), Regional::boolText(false),
        QString(), QString(), Regional::boolText(true)});
    const struct {
        const char* read;
        QString unreadText;
        std::function<void()> open; // opens on the unreadable database and checks that nothing was shown
    } cases[] = {
        {"the rate dialog", modDataAccess::rateSettingsUnreadText(),
            [&] {
                SetRate rates(presenterServices(), data, quiet.general, clock(), [] {});
                EXPECT_FALSE(rates.ratesRead());
                for (const char* box : {"txtMinRate", "txtMaxRate", "txtCurrentRate", "txtMinAmountForTouristAccount"})
                    EXPECT_EQ(rates.text(QString::fromLatin1(box)), QString()) << box;
                // Showing it has no effect when the rates could not be read, and OK, called
                // anyway, does not complete the dialog.
                rates.show(true);
                EXPECT_FALSE(rates.isShown());
                rates.cmdOK_Click();
                EXPECT_FALSE(rates.completed());
            }},
        {"the guest's minimum", modDataAccess::touristMinimumUnreadText(),
            [&] {
                // Keeps what the filler sets. After the failure the amount box must not have been
                // set at all, which is stricter than finding it empty.
                test::RecordingDialog d(QStringLiteral("frmTouristAccount"));
                EXPECT_EQ(fillTouristAccount({guest}, d, prompter, data), FillOutcome::Failed);
                EXPECT_FALSE(d.fields.contains(QStringLiteral("txtAccountAmount")));
                EXPECT_LT(d.loaded, 0);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        const qsizetype before = prompter.questions().size();
        prompter.answer(Answer::Ok);
        // The path is switched for the opening alone and put back before the first ASSERT, which
        // could otherwise leave the test with the unreadable path still set.
        ModGlobal::setDataBasePath(unreadable);
        c.open();
        ModGlobal::setDataBasePath(locator());
        ASSERT_EQ(prompter.questions().size(), before + 1);
        const QString told = prompter.lastQuestion().text;
        // The message begins with what could not be read, then a blank line and the reason. The
        // next check wants a real reason there and not the text for an unknown error.
        EXPECT_TRUE(told.startsWith(c.unreadText + QStringLiteral("\r\n\r\n"))) << told.toStdString();
        EXPECT_NE(told, c.unreadText + QStringLiteral("\r\n\r\n") + modDataAccess::unknownErrorText());
        EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
    }
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT MaxRate FROM Tbl_Rate")).toDouble(), 0.05, 1e-9);
    prompter.expectEmpty();
}

// ---- price steps

class PriceStepsTest : public SalesDialogsTest {
protected:
    // Fills the list window from the entries and puts a new presenter on it. Rendering comes first
    // so that the presenter finds the rows; calling it again starts over in the same window.
    void open(const QStringList& entries)
    {
        renderProgressiveRate(entries, services, screen);
        steps = std::make_unique<ProgressiveRate>(presenterServices(), windows.window(QStringLiteral("frmProgressiveRate")));
    }
    // Writes each stored step as minutes/money in ascending order of time. Trailing zeros drop
    // out, so 90 minutes at 4.50 read "90/4.5".
    QStringList stored()
    {
        QStringList s;
        const ResultTable t = db().query(QStringLiteral("SELECT Time, Money FROM Tbl_ProgressiveRate ORDER BY Time"));
        for (int r = 0; r < t.rowCount(); ++r)
            s << QStringLiteral("%1/%2").arg(t.value(r, 0).toDouble()).arg(t.value(r, 1).toDouble());
        return s;
    }
    NoScreen screen;
    // Declared before the services and the presenter, which both refer to it.
    ListWindows windows;
    RenderServices services{prompter, progressClock, progress, panels, windows, {}};
    std::unique_ptr<ProgressiveRate> steps;
};

TEST_P(PriceStepsTest, CompleteRowsAreStoredAndTheClearedTitlesCarryAPoint)
{
    open({RecordString::join({"30", "2"})});
    ListModel& grid = windows.window(QStringLiteral("frmProgressiveRate")).list();
    EXPECT_EQ(grid.columns().at(0).title, "Zeit [Min]");
    // One answer for two rounds: only "abc" raises a message, and 90 with 4,5 is taken without
    // one.
    prompter.answer(Answer::Ok);
    for (const auto& [minutes, money] : {std::pair{"60", "abc"}, std::pair{"90", "4,5"}}) {
        steps->setField(QStringLiteral("txtTime"), QString::fromLatin1(minutes));
        steps->setField(QStringLiteral("txtMoney"), QString::fromLatin1(money));
        steps->cmdAddToList_Click();
    }
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Betrag: \"abc\" ist kein Betrag")))
        << "an amount that is none is refused where it is typed";
    // The row for 30 minutes and the new one for 90. The refused 60 has left no half-filled row
    // behind.
    EXPECT_EQ(grid.writtenRows(), 2);
    EXPECT_EQ(grid.cell(1, 1).text, Regional::currencyText(4.5));
    EXPECT_EQ(grid.currentRow(), 1);
    steps->CmdSave_Click();
    EXPECT_EQ(stored(), QStringList({"30/2", "90/4.5"}));

    // Opened anew with one entry, while the table still holds the two rows just saved.
    open({RecordString::join({"30", "2"})});
    steps->cmdClear_Click();
    EXPECT_EQ(windows.window(QStringLiteral("frmProgressiveRate")).list().columns().at(0).title, "Zeit [Min.]");
    // Saving an emptied list removes the stored steps too, so the list replaces the table and is
    // not added to it.
    steps->CmdSave_Click();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_P(PriceStepsTest, ANonNumberKeepsTheTableAndEditTakesTheRowBack)
{
    // The same step in the table and in the list, as after a normal opening.
    addRow(QStringLiteral("Tbl_ProgressiveRate"), {{"Time", 30}, {"Money", 2.0}});
    open({RecordString::join({"30", "2"})});
    // Minutes are a whole number from 1 to a month's, refused at their box before they reach the list.
    for (const char* typed : {"abc", "1e5", "0", "-5", "1,5", "44641"}) {
        SCOPED_TRACE(typed);
        steps->setField(QStringLiteral("txtTime"), QString::fromLatin1(typed));
        steps->setField(QStringLiteral("txtMoney"), QStringLiteral("1"));
        prompter.answer(Answer::Ok);
        steps->cmdAddToList_Click();
        EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Zeit [Minuten]: ")))
            << prompter.lastQuestion().text.toStdString();
        EXPECT_EQ(steps->focusControl(), QStringLiteral("txtTime"));
        // Still the row it was opened with; a refused entry does not reach the list.
        EXPECT_EQ(steps->rows().size(), 1);
    }
    // The upper limit itself is allowed: 31 days of 24 hours of 60 minutes make 44640. The money
    // box still holds the 1 from the rounds above.
    steps->setField(QStringLiteral("txtTime"), QStringLiteral("44640"));
    steps->cmdAddToList_Click();
    ASSERT_EQ(steps->rows().size(), 2);
    EXPECT_EQ(steps->rows().at(1).at(0), "44640");
    steps->CmdSave_Click();
    EXPECT_EQ(stored(), QStringList({"30/2", "44640/1"}));
    open({RecordString::join({"30", "2"}), RecordString::join({"60", "4"})});
    ListModel& grid = windows.window(QStringLiteral("frmProgressiveRate")).list();
    // Edit moves a row and does not copy it. The values go into the boxes and the row leaves the
    // list, so adding it again later gives no duplicate.
    grid.setCurrentRow(0);
    steps->cmdEdit_Click();
    EXPECT_EQ(steps->text(QStringLiteral("txtTime")), "30");
    EXPECT_EQ(grid.writtenRows(), 1);
    // Without a current row Delete has nothing to take, and the remaining row stays.
    grid.setCurrentRow(-1);
    steps->CmdDelete_Click();
    EXPECT_EQ(grid.writtenRows(), 1) << "the header row is not removed";
}

// ---- special offers

TEST_P(SalesDialogsTest, SpecialOffersStoreAllDaysPerMinuteAndRefuseAnEmptyRate)
{
    ListWindows windows;
    RenderServices render{prompter, progressClock, progress, panels, windows, {}};
    // Reads the offer from the database each time, so a dialog opened after a save shows what was
    // really stored.
    auto opened = [&] {
        auto offer = std::make_unique<SpecialOffer>(presenterServices());
        EXPECT_EQ(fillSpecialOffer(engine().getSpecialOffer(locator(), 0), *offer, render), FillOutcome::Filled);
        return offer;
    };
    auto offer = opened();
    EXPECT_EQ(offer->text(QStringLiteral("cboMoStartTime")), "00:00");
    EXPECT_EQ(offer->text(QStringLiteral("txtSoRate")), "0");
    EXPECT_EQ(offer->items(QStringLiteral("cboSaEndTime")).size(), 48);
    // Changing the tab shows the frame of its day, hides the one before and puts the focus on the
    // first box of the new day.
    offer->setField(QStringLiteral("TabStrip"), 2);
    EXPECT_TRUE(offer->isControlVisible(QStringLiteral("frameMontag")));
    EXPECT_FALSE(offer->isControlVisible(QStringLiteral("frameEveryDay")));
    EXPECT_EQ(offer->focusControl(), "cboMoStartTime");
    // Three per hour, stored as 3 / 60 = 0.05 per minute.
    offer->setField(QStringLiteral("txtMoRate"), QStringLiteral("3"));
    offer->setField(QStringLiteral("cboMoStartTime"), QStringLiteral("07:45"));
    offer->setField(QStringLiteral("chkMoActivate"), true);

    prompter.answer(Answer::Ok);
    offer->cmdTest_Click();
    // The table starts with the line for every day, marked XX, followed by Monday with the new
    // start time and active. Only the beginning is compared.
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Tag\tBeginn\tEnde\tAktiv\r\n\r\nXX\t00:00\t00:00\t0\r\nMO\t07:45\t00:00\t1\r\n")));

    // An empty rate is refused even for a day this test never activates, and the message names the
    // day. A 0 in the same box is accepted.
    offer->setField(QStringLiteral("txtSaRate"), QString());
    prompter.answer(Answer::Ok);
    offer->CmdSave_Click();
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Stundensatz (Sa): ")));
    offer->setField(QStringLiteral("txtSaRate"), QStringLiteral("0"));
    offer->CmdSave_Click();
    EXPECT_TRUE(offer->completed());
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT MoSpecialOfferRate FROM Tbl_SpecialOffers")).toDouble(), 0.05, 1e-9);
    // Read back and multiplied by 60, the stored 0.05 appears as the 3 that was typed.
    EXPECT_EQ(opened()->text(QStringLiteral("txtMoRate")), "3");

    // With this level the dialog can still be filled and looked at; the refusal comes on saving.
    ModGlobal::setLoggedInSecurityLevel(4);
    auto refused = opened();
    prompter.answer(Answer::Ok);
    refused->CmdSave_Click();
    EXPECT_EQ(prompter.lastQuestion().text, modGeneral::actionDeniedText());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Exclamation);
}

// A parameterized test runs only for a suite that is instantiated, here once for each database
// backend. The derived fixtures need lines of their own and do not repeat the tests of their base.
CAFE_ENGINE_TEST_SUITE(SalesDialogsTest);
CAFE_ENGINE_TEST_SUITE(PaymentFormsListTest);
CAFE_ENGINE_TEST_SUITE(PriceStepsTest);

} // namespace
} // namespace cafe::admin
