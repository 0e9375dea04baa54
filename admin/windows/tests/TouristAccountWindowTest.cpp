/*
 * Runs the guest dialog on a real database, from typed keys down to the stored account, the
 * payment and the text of the printed ticket. SetUp stores one guest and opens its dialog, and the
 * tests of existing guests work on that window. The tests of new guests first call withoutGuest
 * and then register a dialog whose whileModal callback plays the user while addTouristAccount
 * runs. The payment dialog is replaced by a recording one that books through the same data object.
 * The tests are parameterised by database backend, and those about a lost answer or a lock wait
 * skip unless it is PostgreSQL.
 */
#include "TestApp.h"

#include "admin/core/KeyedWrite.h"
#include "admin/core/AdminSettings.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/ProgressWindow.h"
#include "admin/core/TouristAccount.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modOperations.h"
#include "admin/core/tests/OperationsSupport.h"
#include "admin/windows/ProgramDialogs.h"
#include "admin/windows/frmTouristAccount.h"
#include "common/SettingsStore.h"
#include "engine/Registration.h"
#include "platform/print/QtTicketPrinter.h"
#include "testsupport/LostAnswerProxy.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ScriptedPrompter.h"
#include "testsupport/engine/EngineFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace cafe::admin {
namespace {

// Puts a recording dialog inside a QObject, so that one allocation supplies both parts of
// ProgramDialogs::Loaded. The dialog lives exactly as long as this object, and a pointer to it
// must not be used after that.
class Recorded final : public QObject {
public:
    test::RecordingDialog dialog{QStringLiteral("frmPaymentMode")};
};

// The guest dialog as a window on a real cafe database, printing into a PDF file.
class TouristAccountWindowTest : public cafe::test::EngineTest {
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is created, so this comes ahead
        // of everything else.
        test::testApp();
        EngineTest::SetUp();
        SettingsStore::setRootFolder(m_settings.path());
        KolmDataEngine::registerClasses();
        ModGlobal::clear();
        ModGlobal::setDataBasePath(locator());
        ModGlobal::setCafeID(QStringLiteral("CC"));
        ModGlobal::setLoggedInSecurityLevel(2);
        engine().setRateAs(0, locator(), 0.02, 0.05, 0.03, 0, QStringLiteral("LINEAR"), 5);
        printer.setOutputFile(pdf);
        engine().createPaymentFormAs(0, locator(), QStringLiteral("Bar"), QString());
        // The callback given to whileModal does what a cashier would do in the payment dialog. It
        // books the amount found in the dialog's fields to the current account and puts the result
        // of the booking into completes, so a booking that fails also leaves the dialog
        // uncompleted.
        dialogs.registerDialog(QStringLiteral("frmPaymentMode"), [this] {
            auto* r = new Recorded;
            // The payment is booked in cash.
            r->dialog.whileModal = [this, d = &r->dialog] {
                KeyedWrite payment; // the dialog's own
                d->completes = data.dbProcessPaymentForAccount(
                    modDataAccess::PaidBy{ModGlobal::getLoggedInEmployeeID(), 0, 0, ModGlobal::getCurrentAccountID()}, payment,
                    d->fields.value("amount").toDouble(), QStringLiteral("Bar"), false, d->topUp);
            };
            // Kept so that a test can inspect the dialog. It stays null as long as no payment
            // dialog was loaded, which is how the tests prove that no payment was begun.
            payment = &r->dialog;
            return ProgramDialogs::Loaded{r, &r->dialog};
        });
        // This stores the guest and makes it the current account, whose ID the following lines
        // read. Its stored amount is 0, although the dialog will show 5,00 €, so a test can tell
        // from the table whether OK has written anything.
        operations.createTouristAccount(0, false);
        ASSERT_FALSE(ModGlobal::getCurrentAccountID() == 0);
        logic = std::make_unique<TouristAccountDialog>(
            TouristAccountDialog::Services{prompter, data, printer, panels, dialogs, operations});
        ASSERT_EQ(fillTouristAccount(data.dbGetTouristAccountByID(ModGlobal::getCurrentAccountID()), *logic,
                      prompter, data),
            FillOutcome::Filled);
        // A fixed password makes the ticket's text predictable. It is set after the filling, which
        // would otherwise have the last word on the field.
        logic->setField(QStringLiteral("txtPassword"), QStringLiteral("K7P2XB"));
        window = std::make_unique<frmTouristAccount>(*logic);
        logic->show(false);
        test::settle();
    }
    void TearDown() override
    {
        // The window is built on the logic and has to go before it. Deferred deletions then run
        // while the database and the settings are still set up, as EngineTest::TearDown comes
        // last.
        window.reset();
        logic.reset();
        test::settle();
        SettingsStore::setRootFolder(QString());
        ModGlobal::clear();
        EngineTest::TearDown();
    }
    template <class T>
    T* control(const char* name)
    {
        // A missing control is reported by its name. The check is an EXPECT because ASSERT can
        // only be used in functions that return void, and this one returns the control.
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    qint64 accounts() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Accounts")).toLongLong(); }
    qint64 people() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toLongLong(); }
    // No guest stored and no guest dialog: the next "Gastaccount" opens one with a drafted guest.
    void withoutGuest()
    {
        // After this call window and logic are null, so a test that uses it must not call control
        // or touch either of them. It works with the dialog handed to its whileModal callback
        // instead.
        window.reset();
        logic.reset();
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Users"));
        // The new guest's dialog is filled by the same fillTouristAccount that SetUp calls, so the
        // drafted values come from the program's own code and not from the test.
        fillers.tourist = [this](const QStringList& records, EditorDialog& d) {
            return fillTouristAccount(records, d, prompter, data);
        };
    }

    // The order of these members matters, as they are initialised from top to bottom. The PDF path
    // needs the folder, data needs the prompter, progress needs clock and panels, and services
    // refers to nearly all of them before operations takes it. Destruction runs the other way, so
    // the window and the logic end before what they use.
    QTemporaryDir m_settings;
    QString pdf = m_settings.filePath(QStringLiteral("ticket.pdf"));
    cafe::test::ManualClock clock;
    cafe::test::ScriptedPrompter prompter;
    modDataAccess data{prompter};
    test::RecordingPanels panels;
    ProgressWindow progress{clock, panels};
    ProgramDialogs dialogs;
    test::FakeFillers fillers;
    QtTicketPrinter printer;
    OperationServices services{prompter, data, dialogs, fillers, progress, panels, printer, {}};
    modOperations operations{services};
    test::RecordingDialog* payment = nullptr;
    std::unique_ptr<TouristAccountDialog> logic;
    std::unique_ptr<frmTouristAccount> window;
};

TEST_P(TouristAccountWindowTest, TheControlsCarryTheirNamesAndTheFilledValues)
{
    EXPECT_EQ(window->windowTitle(), "Tourist Account");
    EXPECT_EQ(control<QLineEdit>("txtAccountAmount")->text(), QStringLiteral("5,00 €"));
    // The mask leaves out the vertical flags, so only the right alignment is compared.
    EXPECT_EQ(control<QLineEdit>("txtAccountAmount")->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(control<QLineEdit>("txtUserName")->text().startsWith("Tourist"));
    EXPECT_EQ(control<QLineEdit>("txtPassword")->text(), "K7P2XB");
    EXPECT_TRUE(control<QLineEdit>("txtExpiryDate")->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>("txtRootCafe")->isReadOnly());
    EXPECT_EQ(control<QLineEdit>("txtRootCafe")->text(), "CC");
    for (const char* check : {"chkEnabled", "chkPrintInfo", "chkPrintLogo", "chkAllowPhoneCalls"})
        EXPECT_TRUE(control<QCheckBox>(check)->isChecked()) << check;
    EXPECT_EQ(control<QPushButton>("cmdOK")->text(), "&OK");
    EXPECT_EQ(control<QPushButton>("cmdCancel")->text(), "&Abbrechen");
    EXPECT_EQ(control<QLabel>("lblMessage")->text(), TouristAccountDialog::activateText());
    EXPECT_EQ(control<QLabel>("Label1")->text(), "Betrag");
}

// The banner is as high as its text needs, as in the other dialogs, and a label stands level with its box.
TEST_P(TouristAccountWindowTest, TheBannerKeepsToItsTextAndTheAmountsLabelIsLevelWithItsBox)
{
    test::settle();
    auto* banner = control<QWidget>("PicInfo");
    // QWidget::heightForWidth returns -1 when the height does not depend on the width. The larger
    // of the two values then falls back to the size hint.
    const int needed = std::max(banner->sizeHint().height(), banner->heightForWidth(banner->width()));
    EXPECT_LE(banner->height(), needed);
    const QRect label = control<QLabel>("Label1")->geometry();
    const QRect box = control<QLineEdit>("txtAccountAmount")->geometry();
    EXPECT_NEAR(label.center().y(), box.center().y(), 2) << label.top() << " " << box.top();
}

TEST_P(TouristAccountWindowTest, EnterInTheAmountStoresPrintsTheTicketAndLeadsToThePayment)
{
    AdminSettings::writeTouristInfoHeader(QStringLiteral("Willkommen im Cafe Central"));
    AdminSettings::writeTouristInfoFooter(QStringLiteral("Gute Reise!"));
    QLineEdit* amount = control<QLineEdit>("txtAccountAmount");
    amount->setFocus();
    // With the old text selected, "7,50" replaces "5,00 €". Return in the box then has to act like
    // OK: the account gets 7.5, and the recording payment dialog books the 7.5 it was handed, so
    // both sums below must agree.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("7,50"));
    QTest::keyClick(amount, Qt::Key_Return);
    test::settle();
    const QString name = logic ? logic->field(QStringLiteral("txtUserName")).toString() : QString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT SUM(Amount) FROM Tbl_Payments")).toDouble(), 7.5);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->action, "PayAccount");
    EXPECT_FALSE(window->isVisible());
    // Only the ticket's text depends on the external tool. The checks of the database and of the
    // payment dialog stand above this line, so they count even where the rest is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: scripts/install-deps.sh";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString expiry = control<QLineEdit>("txtExpiryDate")->text();
    // simplified() turns line breaks and runs of blanks into single spaces, so the comparison
    // depends on the words and their order and not on the page layout. The expiry is read from the
    // hidden window, since its value differs from run to run.
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).simplified(),
        QStringLiteral("Willkommen im Cafe Central Username: %1 Password: K7P2XB "
                       "Expiration: %2 Amount: 7,50 € Gute Reise!")
            .arg(name, expiry));
}

TEST_P(TouristAccountWindowTest, AnAmountThatCannotBeBookedIsNamedAndNothingIsStoredPrintedOrPaid)
{
    const QString notAnAmount = QStringLiteral("ist kein Betrag");
    const struct {
        const char* typed;
        // Each case names the part of the message that tells its reason. "1.5" is refused like
        // "abc", because a point is not taken as the decimal mark, while "-5" and the fourteen
        // nines are read as numbers and refused for their size.
        QString reason;
    } cases[] = {{"-5", QStringLiteral("nicht negativ")}, {"99999999999999", QStringLiteral("höchstens")},
        {"1.5", notAnAmount}, {"abc", notAnAmount}};
    QLineEdit* amount = control<QLineEdit>("txtAccountAmount");
    for (const auto& c : cases) {
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QString::fromUtf8(c.typed));
        // The answer has to be waiting before Return is pressed, as the message is put to the
        // prompter while the key is being handled.
        prompter.answer(Answer::Ok);
        QTest::keyClick(amount, Qt::Key_Return);
        test::settle();
        const QString told = prompter.lastQuestion().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Betrag: ")) && told.contains(c.reason)) << told.toStdString();
        // The guest was stored with 0 by SetUp, so 0.0 here shows that the refused text was not
        // written in any form, such as the 1 or 15 that a lenient reading of "1.5" could give.
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 0.0)
            << c.typed;
        EXPECT_EQ(payment, nullptr) << c.typed;
        EXPECT_TRUE(window->isVisible()) << c.typed;
        EXPECT_FALSE(QFileInfo::exists(pdf)) << c.typed;
    }
}

// An amount refused after OK was pressed takes the keys back into its box, its text selected for the next try.
TEST_P(TouristAccountWindowTest, ARefusedAmountTakesTheKeysBackFromOk)
{
    QLineEdit* amount = control<QLineEdit>("txtAccountAmount");
    auto* ok = control<QPushButton>("cmdOK");
    // QApplication::focusWidget reports a widget only in the active window, so without this the
    // check of the focus below could not succeed.
    QApplication::setActiveWindow(window.get());
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("abc"));
    // The focus is moved to OK and the button pressed with Space, so that the amount has really
    // lost the keys. Pressing Return in the box would leave the focus there and prove nothing
    // about its coming back.
    ok->setFocus();
    prompter.answer(Answer::Ok);
    QTest::keyClick(ok, Qt::Key_Space);
    test::settle();
    EXPECT_TRUE(prompter.lastQuestion().text.startsWith(QStringLiteral("Betrag: ")));
    EXPECT_EQ(QApplication::focusWidget(), amount);
    EXPECT_EQ(amount->selectedText().toStdString(), "abc");
}

TEST_P(TouristAccountWindowTest, EscDeletesTheGuestTheCloseBoxKeepsIt)
{
    // The guest of this test is already stored. Closing must leave its one account, after which
    // the same logic is shown again for Esc, which has to remove the account and the user row
    // together.
    window->close();
    test::settle();
    EXPECT_EQ(accounts(), 1);
    logic->show(false);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    test::settle();
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toLongLong(), 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A counter that ends while the guest dialog is open leaves no guest: the guest is stored by the dialog's OK only,
// and Abbrechen or the close box leave nothing to delete.
TEST_P(TouristAccountWindowTest, ANewGuestIsStoredByTheDialogsOkOnly)
{
    withoutGuest();
    // Both counts are added because neither can be negative: a sum of 0 proves that both tables
    // are empty.
    const auto rows = [this] { return accounts() + people(); };
    // The order matters, as the tables are not emptied between rounds. The two ways that store
    // nothing come first, so the counts of 1 after OK belong to that round alone.
    for (const char* way : {"Abbrechen", "close box", "OK"}) {
        SCOPED_TRACE(way);
        // The value -1 can never be a count. If the dialog is not opened at all, it stays and the
        // check for 0 fails instead of passing unnoticed.
        qint64 storedWhileOpen = -1;
        QString shownName;
        // The factory and its callback refer to variables of this round, so the dialog is
        // registered anew each time and used only by the addTouristAccount call below.
        dialogs.registerDialog(TouristAccountDialog::formNameText(), [&] {
            auto* d = new TouristAccountDialog({prompter, data, printer, panels, dialogs, operations});
            d->whileModal = [&](TouristAccountDialog& g) {
                storedWhileOpen = rows();
                shownName = g.field(QStringLiteral("txtUserName")).toString();
                if (QLatin1String(way) == QLatin1String("OK"))
                    g.cmdOK_Click();
                else if (QLatin1String(way) == QLatin1String("Abbrechen"))
                    g.cmdCancel_Click();
                else
                    g.Form_Close();
            };
            return ProgramDialogs::Loaded{d, d};
        });
        operations.addTouristAccount();
        test::settle();
        EXPECT_EQ(storedWhileOpen, 0);
        EXPECT_TRUE(shownName.startsWith(QStringLiteral("Tourist"))) << shownName.toStdString();
        if (QLatin1String(way) != QLatin1String("OK")) {
            EXPECT_EQ(rows(), 0);
            continue;
        }
        EXPECT_EQ(accounts(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT UserName FROM Tbl_Accounts")).toString(), shownName);
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 5.0);
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT Enabled FROM Tbl_Accounts")).toBool());
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DateExpiring FROM Tbl_Accounts")).isNull());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toLongLong(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Users")).toLongLong(), 1);
    }
    prompter.expectEmpty();
}

// The payment dialog of a new guest left without a booking (Esc at once, or after its form was refused) leaves no
// guest stored and the guest dialog open with what was typed; its OK then stores the guest with the payment.
TEST_P(TouristAccountWindowTest, AGuestWhosePaymentIsLeftIsNotStoredAndTheGuestDialogStaysOpen)
{
    withoutGuest();
    const auto rows = [this] {
        return accounts() + people() + db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toLongLong();
    };
    // Only "Bar" was created as a payment form in SetUp, so "Scheck" is one the booking refuses.
    // The empty text stands for leaving the dialog without trying a form.
    for (const char* form : {"", "Scheck"}) {
        SCOPED_TRACE(*form ? "Esc after a refused form" : "Esc at once");
        // Payments are cleared at the start of the round, accounts and users at its end, so rows()
        // begins at 0 both times.
        db().exec(QStringLiteral("DELETE FROM Tbl_Payments"));
        // The payment dialog: the form tried first (none: Esc at once), then Esc; at the guest's second OK, "Bar".
        int tries = 0;
        dialogs.registerDialog(QStringLiteral("frmPaymentMode"), [&] {
            auto* r = new Recorded;
            r->dialog.whileModal = [&, d = &r->dialog] {
                // The counter spans both openings of the payment dialog. For "Scheck", the first
                // opening raises tries to 1 and tries "Scheck", and the second raises it to 2 and
                // books with "Bar". For the empty form the first opening books nothing and leaves
                // completes as it was.
                const QString chosen = ++tries == 1 ? QString::fromLatin1(form) : QStringLiteral("Bar");
                KeyedWrite payment; // the dialog's own
                if (!chosen.isEmpty())
                    d->completes = data.dbProcessPaymentForAccount(
                        modDataAccess::PaidBy{ModGlobal::getLoggedInEmployeeID(), 0, 0, ModGlobal::getCurrentAccountID()},
                        payment, d->fields.value("amount").toDouble(), chosen, false, d->topUp);
            };
            return ProgramDialogs::Loaded{r, &r->dialog};
        });
        qint64 storedAfterEsc = -1;
        bool openAfterEsc = false;
        dialogs.registerDialog(TouristAccountDialog::formNameText(), [&] {
            auto* d = new TouristAccountDialog({prompter, data, printer, panels, dialogs, operations});
            d->whileModal = [&](TouristAccountDialog& g) {
                g.setField(QStringLiteral("chkPrintInfo"), false);
                if (*form)
                    prompter.answer(Answer::Ok); // the refused form
                // OK may close the dialog and have it deleted. The QPointer then turns null, so g
                // is not touched again unless it still exists.
                const QPointer<TouristAccountDialog> kept(&g);
                g.cmdOK_Click();
                // Counted before the second OK, because that one stores the guest and would hide a
                // row left behind by the first.
                storedAfterEsc = rows();
                openAfterEsc = kept && g.isVisible();
                if (openAfterEsc)
                    g.cmdOK_Click();
            };
            return ProgramDialogs::Loaded{d, d};
        });
        operations.addTouristAccount();
        test::settle();
        EXPECT_EQ(storedAfterEsc, 0);
        EXPECT_TRUE(openAfterEsc);
        EXPECT_EQ(accounts(), 1);
        EXPECT_EQ(people(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toLongLong(), 1);
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 5.0);
        db().exec(QStringLiteral("DELETE FROM Tbl_Accounts"));
        db().exec(QStringLiteral("DELETE FROM Tbl_Users"));
    }
    prompter.expectEmpty();
}

// A guest stored unpaid whose answer was lost after the server stored him: the dialog keeps what it sent; its amount
// corrected past that is refused and told, and OK again with what was sent is told that the first try was stored,
// with one guest and the money of the first try.
TEST_P(TouristAccountWindowTest, AGuestWhoseAnswerWasLostIsStoredOnceAndNotCorrectedUnderItsKey)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "the answer is lost between a PostgreSQL server and the counter";
    withoutGuest();
    // At level 0 the dialog's OK asks whether the guest is paid now. The first of the two answers
    // queued for each OK, No, replies to that question and makes this an unpaid guest; the second
    // closes the message that follows.
    ModGlobal::setLoggedInSecurityLevel(0);
    cafe::test::LostAnswerProxy wire(locator());
    ModGlobal::setDataBasePath(wire.locator());
    // Declared after the proxy, so it runs before the proxy ends: the program's path leads
    // straight to the server again before the wire is gone, even if the test stops early.
    const auto direct = qScopeGuard([&] { ModGlobal::setDataBasePath(locator()); });
    bool frozen = false;
    QString refusal;
    bool closed = false;
    dialogs.registerDialog(TouristAccountDialog::formNameText(), [&] {
        auto* d = new TouristAccountDialog({prompter, data, printer, panels, dialogs, operations});
        d->whileModal = [&](TouristAccountDialog& g) {
            g.setField(QStringLiteral("chkPrintInfo"), false);
            const QString sent = g.field(QStringLiteral("txtAccountAmount")).toString();
            // The proxy is told which commit to lose by a statement of its transaction. The server
            // has then stored the guest while the counter has no answer, which is the one case
            // where trying again could store him twice.
            wire.loseAnswerOfCommit(QStringLiteral("INSERT INTO Tbl_Users"));
            prompter.answer(Answer::No).answer(Answer::Ok);
            g.cmdOK_Click();
            frozen = wire.lost() && g.fieldsFrozen() && !g.isControlEnabled(QStringLiteral("txtAccountAmount"));
            // The box is disabled for the user, but setField still reaches it. This puts the
            // changed amount before the OK itself, which has to refuse it even though the
            // control's lock was passed by.
            g.setField(QStringLiteral("txtAccountAmount"), QStringLiteral("9"));
            prompter.answer(Answer::No).answer(Answer::Ok);
            g.cmdOK_Click();
            refusal = prompter.lastQuestion().text;
            // Back to exactly the text that was sent, so that this OK repeats the first try and
            // can be recognised as such.
            g.setField(QStringLiteral("txtAccountAmount"), sent);
            const QPointer<TouristAccountDialog> kept(&g);
            prompter.answer(Answer::No).answer(Answer::Ok);
            g.cmdOK_Click();
            closed = !kept || !g.isVisible();
        };
        return ProgramDialogs::Loaded{d, d};
    });
    operations.addTouristAccount();
    test::settle();
    EXPECT_TRUE(frozen);
    EXPECT_TRUE(refusal.contains(QStringLiteral("nicht gespeichert"))) << refusal.toStdString();
    EXPECT_TRUE(closed);
    EXPECT_EQ(prompter.lastQuestion().text, KeyedWrite::firstTryStoredText());
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(people(), 1);
    // The amount is the 5.0 of the first try and not the 9 set in between. No payment exists,
    // since each question about paying was answered with No.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AccountAmount FROM Tbl_Accounts")).toDouble(), 5.0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toLongLong(), 0);
}

// A level-0 cashier is asked whether the guest is paid now; Esc there stores no guest, unpaid or paid, and keeps
// the guest dialog open as typed.
TEST_P(TouristAccountWindowTest, EscAtThePaymentQuestionStoresNoGuest)
{
    withoutGuest();
    ModGlobal::setLoggedInSecurityLevel(0);
    qint64 storedAfterEsc = -1;
    bool openAfterEsc = false;
    dialogs.registerDialog(TouristAccountDialog::formNameText(), [&] {
        auto* d = new TouristAccountDialog({prompter, data, printer, panels, dialogs, operations});
        d->whileModal = [&](TouristAccountDialog& g) {
            g.setField(QStringLiteral("chkPrintInfo"), false);
            const QPointer<TouristAccountDialog> kept(&g);
            prompter.pressEscape();
            g.cmdOK_Click();
            storedAfterEsc = accounts() + people() + db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toLongLong();
            openAfterEsc = kept && g.isVisible();
            // The guest dialog is still open at this point and is ended here by Abbrechen, after
            // the counts were taken.
            if (openAfterEsc)
                g.cmdCancel_Click();
        };
        return ProgramDialogs::Loaded{d, d};
    });
    operations.addTouristAccount();
    test::settle();
    EXPECT_EQ(prompter.lastQuestion().text, modOperations::topUpPaymentQuestionText());
    EXPECT_EQ(storedAfterEsc, 0);
    EXPECT_TRUE(openAfterEsc);
    EXPECT_EQ(payment, nullptr);
    prompter.expectEmpty();
}

// The guest's store waits on accounts another connection holds until the server gives the wait up: the cashier is
// told so, a lock wait with its seconds, in German, without the statement or the server's error code, and nothing is booked.
TEST_P(TouristAccountWindowTest, ALockWaitIsToldInGermanWithoutTheStatement)
{
    if (GetParam() != Database::Backend::PostgreSQL)
        GTEST_SKIP() << "a lock wait of the database server";
    Database holder = Database::open(locator());
    Transaction held(holder);
    // This mode conflicts with the lock PostgreSQL takes for inserting, updating or deleting rows,
    // but plain reads pass. The guest's store therefore has to wait, while queries on the table
    // still get their answer.
    holder.exec(QStringLiteral("LOCK TABLE Tbl_Accounts IN SHARE ROW EXCLUSIVE MODE"));
    prompter.answer(Answer::Ok);
    // The click runs on the thread that also holds the lock, so the lock cannot be released in the
    // meantime. The call returns only because the wait is given up.
    logic->cmdOK_Click();
    held.rollback();
    ASSERT_FALSE(prompter.questions().empty());
    const QString told = prompter.lastQuestion().text;
    // The server gives the wait up, or on a slow machine the answer's own wait ends first: either is told in German,
    // as what it is, with the seconds waited.
    const bool lockWait = told.contains(QStringLiteral("Die Datenbank wartet auf eine Sperre"));
    EXPECT_TRUE(lockWait || told.contains(QStringLiteral("Der Datenbankserver"))) << told.toStdString();
    if (lockWait) {
        // One decimal place is allowed, with comma or point, and a no-break space must stand
        // before the unit: "nach 5 s" and "nach 2,5 s" fit if that space is the no-break one, and
        // an ordinary space does not.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("nach \\d+([,.]\\d)?\u00a0s aufgegeben")).match(told).hasMatch())
            << told.toStdString();
    }
    for (const char* hidden : {"statement", "Tbl_", "55P03", "The database"})
        EXPECT_FALSE(told.contains(QLatin1String(hidden))) << hidden << ": " << told.toStdString();
    EXPECT_TRUE(logic->isVisible());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Tbl_Payments")).toLongLong(), 0);
}

CAFE_ENGINE_TEST_SUITE(TouristAccountWindowTest);

} // namespace
} // namespace cafe::admin
