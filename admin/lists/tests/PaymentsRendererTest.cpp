/*
 * Tests the displays of payment forms and payments: the list of forms, the two dialogs filled from
 * the same records, and the modal list of payments. form and payment build the text records, whose
 * fields the code under test takes by position. The dialogs write into a RecordingForm, so both
 * the values and the order of the writes can be checked. renderPayments works through the screen
 * object: it sets the hourglass, fills the prepared window step by step, restores the pointer and
 * then opens the window modally, returning only after that.
 */
#include "admin/lists/SalesFields.h"
#include "admin/lists/tests/SalesTestSupport.h"

namespace cafe::admin::test {
namespace {

QString form(const QString& id, const QString& name, const QString& description)
{
    return record({id, name, description});
}

QString payment(int id, const QString& user, const QString& amount, const QString& account)
{
    // Nine fields, at the same positions as the nine list columns. The last one is the account,
    // from which the list derives the type it shows in column 8.
    return record({QString::number(id), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("Kasse Anna"), user,
        amount, QStringLiteral("Bar"), QStringLiteral("13.05.2004 09:00:00"), account});
}

class PaymentsRendererTest : public SalesListTest {};

// ---- payment forms ----------------------------------------------------------------------------------------

TEST_F(PaymentsRendererTest, TwoFormsGiveTwoRowsAndNoCurrentRow)
{
    renderPaymentForms({form("1", "ACCOUNT", "Vom Konto"), form("2", "Bar", "")}, services);
    ListWindow& w = *windows.find(QStringLiteral("frmPaymentForms"));
    ASSERT_EQ(w.list().rowCount(), 2);
    EXPECT_EQ(rowTexts(w.list(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("ACCOUNT"), QStringLiteral("Vom Konto")}));
    EXPECT_EQ(rowTexts(w.list(), 1), (QStringList{QStringLiteral("2"), QStringLiteral("Bar"), QString()}));
    EXPECT_EQ(titles(w.list()), (QStringList{QStringLiteral("ID"), QStringLiteral("Zahlungsart"), QStringLiteral("Beschreibung")}));
    // The ID is hidden, and the two visible columns halve the 12000.
    EXPECT_EQ(widths(w.list()), (QList<int>{0, 6000, 6000}));
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_FALSE(w.isShown()); // the command sets the caption and shows it
    EXPECT_EQ(w.caption(), QString());
}

TEST_F(PaymentsRendererTest, NoFormsGiveTheHeaderAloneWithoutAMessage)
{
    // No answer is queued, because an empty list of forms is not worth a message here, unlike an
    // empty list of payments.
    renderPaymentForms({}, services);
    EXPECT_EQ(windows.find(QStringLiteral("frmPaymentForms"))->list().rowCount(), 0);
    EXPECT_TRUE(prompter.questions().isEmpty());
}

TEST_F(PaymentsRendererTest, PaymentFormDialog)
{
    struct Case {
        const char* what;
        QStringList forms;
        FillOutcome outcome;
        QString name;
        QString description;
    };
    // A name keeps its blanks, and the last field takes whatever is left of the record, separators
    // included. With two records the second overwrites the first, so the boxes end up with Karte
    // and y.
    const std::vector<Case> cases{
        {"one form, as it stands", {form("4", " Karte ", "EC; Visa")}, FillOutcome::Filled, QStringLiteral(" Karte "),
            QStringLiteral("EC; Visa")},
        {"the description is the rest", {form("4", "Karte", "a") + RecordString::separator() + "b"},
            FillOutcome::Filled, QStringLiteral("Karte"), QStringLiteral("a") + RecordString::separator() + "b"},
        {"several: the last stays", {form("1", "Bar", "x"), form("2", "Karte", "y")}, FillOutcome::Filled,
            QStringLiteral("Karte"), QStringLiteral("y")},
        {"none empties both boxes", {}, FillOutcome::Empty, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingForm dialog;
        EXPECT_EQ(fillPaymentForm(c.forms, dialog, services), c.outcome);
        // The names are checked as well as the texts, because in the case without forms both boxes
        // have to be emptied and not merely left alone.
        EXPECT_EQ(dialog.controls(), (QStringList{QStringLiteral("txtPaymentForm"), QStringLiteral("txtDescription")}));
        EXPECT_EQ(dialog.field(QStringLiteral("txtPaymentForm")).toString(), c.name);
        EXPECT_EQ(dialog.field(QStringLiteral("txtDescription")).toString(), c.description);
    }
    RecordingForm dialog;
    prompter.answer(Answer::Ok);
    // A text without a separator is no valid record: the fill fails before it touches either box.
    EXPECT_EQ(fillPaymentForm({QStringLiteral("kein Satz")}, dialog, services), FillOutcome::Failed);
    EXPECT_TRUE(dialog.writes.isEmpty());
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Critical);
}

TEST_F(PaymentsRendererTest, PaymentDialogListsEveryFormAndSaysAccount)
{
    RecordingForm dialog;
    EXPECT_EQ(fillPaymentMode({form("1", "ACCOUNT", ""), form("3", "Bar", ""), form("2", "Karte", "")}, 12.5, dialog,
                  services),
        FillOutcome::Filled);
    ASSERT_EQ(dialog.writes.size(), 3);
    // The entries follow the records, whose IDs run 1, 3, 2, so they are not sorted by ID.
    EXPECT_EQ(dialog.writes.at(0), (QPair<QString, QVariant>{QStringLiteral("txtPaymentMode items"),
                                       QStringList{"ACCOUNT", "Bar", "Karte"}}));
    // The chosen text is the fixed word Account, not the entry ACCOUNT as the record spells it.
    EXPECT_EQ(dialog.writes.at(1), (QPair<QString, QVariant>{QStringLiteral("txtPaymentMode"), QStringLiteral("Account")}));
    EXPECT_EQ(dialog.writes.at(2), (QPair<QString, QVariant>{QStringLiteral("txtAmount"), QStringLiteral("12,50 €")}));
}

TEST_F(PaymentsRendererTest, PaymentDialogStopsAtABadRecordKeepingTheEntriesBefore)
{
    RecordingForm dialog;
    prompter.answer(Answer::Ok);
    EXPECT_EQ(fillPaymentMode({form("1", "ACCOUNT", ""), QStringLiteral("Bar")}, 3, dialog, services),
        FillOutcome::Failed);
    // The second record has no separator and ends the fill. The entry read before it stays in the
    // box, and the amount, which is written last, is never reached.
    EXPECT_EQ(dialog.field(QStringLiteral("txtPaymentMode items")).toStringList(), QStringList{"ACCOUNT"});
    // Asks whether the control was written at all; an empty text would not tell that apart from an
    // amount written as empty.
    EXPECT_FALSE(dialog.values.contains(QStringLiteral("txtAmount")));
    EXPECT_EQ(prompter.lastQuestion().text,
        QStringLiteral("Ein unbekannter Fehler ist während der Erstellung der Anzeige aufgetreten."));
}

// ---- payments ---------------------------------------------------------------------------------------------

TEST_F(PaymentsRendererTest, PaymentCells)
{
    struct Case {
        const char* what;
        QString payment;
        int column;
        QString text;
    };
    // The type depends on the account as a number: 17, -1 and True count as an account, 0, 0,0 and
    // an empty field as an order, and abc gives an empty cell. An empty amount, by contrast, is
    // not taken as zero but leaves its cell empty. In amounts the comma is the decimal sign and
    // the point groups thousands; 0,125 lies exactly halfway and goes to the even 0,12, while
    // 12,34567 becomes 12,35.
    const std::vector<Case> cases{
        {"top-up of account 17", payment(1, "Muster Max", "5", "17"), 8, QStringLiteral("Account")},
        {"account 0", payment(1, "Muster Max", "5", "0"), 8, QStringLiteral("Bestellung")},
        {"no account", payment(1, " ", "5", ""), 8, QStringLiteral("Bestellung")},
        {"account not a number", payment(1, " ", "5", "abc"), 8, QString()},
        {"amount with two decimals", payment(1, "Muster Max", "5", "17"), 5, QStringLiteral("5,00 €")},
        {"amount rounds half to even", payment(1, "Muster Max", "0,125", "17"), 5, QStringLiteral("0,12 €")},
        {"amount not a number", payment(1, "Muster Max", "", "17"), 5, QString()},
        {"negative amount", payment(1, "Muster Max", "-2,5", "17"), 5, QStringLiteral("-2,50 €")},
        {"amount of five decimals", payment(1, "Muster Max", "12,34567", "17"), 5, QStringLiteral("12,35 €")},
        {"amount with a thousands point", payment(1, "Muster Max", "1.234,5", "17"), 5,
            QStringLiteral("1.234,50 €")},
        {"account -1", payment(1, "Muster Max", "5", "-1"), 8, QStringLiteral("Account")},
        {"account 0,0", payment(1, "Muster Max", "5", "0,0"), 8, QStringLiteral("Bestellung")},
        {"account True", payment(1, "Muster Max", "5", "True"), 8, QStringLiteral("Account")},
        {"date as delivered", payment(1, "Muster Max", "5", "17"), 7, QStringLiteral("13.05.2004 09:00:00")},
        {"employee", payment(1, "Muster Max", "5", "17"), 3, QStringLiteral("Kasse Anna")},
        {"payment ID", payment(31, "Muster Max", "5", "17"), 0, QStringLiteral("31")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(paymentsCell(c.payment, c.column).text, c.text);
    }
}

// A cell's field is found alone; it is the field the whole split gives, also of short and odd records.
TEST_F(PaymentsRendererTest, AFieldFoundAloneIsTheOneOfTheSplit)
{
    const QChar s = RecordString::separator();
    // From nothing at all through missing and empty fields to a record with more than its nine
    // fields.
    const QStringList records{QString(), QStringLiteral("1"), QStringLiteral("1") + s + QStringLiteral("2"),
        QStringLiteral("1") + s, QString(s) + s + s, payment(7, "Muster Max", "5", "17"),
        payment(7, "Muster Max", "5", "17") + s + QStringLiteral("more") + s};
    for (const QString& r : records) {
        // Against these records the counts ask for fewer fields than there are, as many, or more.
        // The split has to return at least count entries, also for the empty record, as at(i) does
        // not allow an index beyond the end.
        for (const int count : {1, 3, 9}) {
            const QStringList split = recordFields(r, count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(recordFieldAt(r, i, count), split.at(i)) << r.toStdString() << " " << count << " " << i;
        }
    }
}

TEST_F(PaymentsRendererTest, PaymentsStepAtEveryRowAndOpenModal)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmPayments"), QStringLiteral("Zahlungen für User"));
    bool returned = false;
    // Runs while the window is open. returned is set only after the call below, so the check fails
    // if renderPayments came back before opening the window.
    screen.onModal = [&] { EXPECT_FALSE(returned); };
    renderPayments({payment(1, "Muster Max", "5", "17"), payment(2, "Muster Erika", "2,5", "0"),
                       payment(3, " ", "1", "")},
        services, screen);
    returned = true;
    // Payments step at each row, while the order list steps at every 100th.
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(labels.first(), QStringLiteral("Anzeige: Muster Max"));
    EXPECT_EQ(progress.maximum(), 4);
    EXPECT_FALSE(progress.isBusy());
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmPayments")});
    // The pointer is restored before the window opens, since the user works in it while the render
    // is still waiting. The single pair of true and false shows that it is switched once each way.
    EXPECT_FALSE(screen.hourglassAtModal);
    EXPECT_EQ(screen.pointer, (QList<bool>{true, false}));
    EXPECT_EQ(w.caption(), QStringLiteral("Zahlungen für User [3]"));
    EXPECT_EQ(w.list().currentRow(), -1);
    EXPECT_EQ(widths(w.list()), (QList<int>{0, 0, 0, 2000, 2000, 2000, 2000, 2000, 2000}));
    EXPECT_EQ(titles(w.list()).mid(3), (QStringList{QStringLiteral("Mitarbeiter"), QStringLiteral("User"),
                                           QStringLiteral("Betrag"), QStringLiteral("Zahlungsart"),
                                           QStringLiteral("Datum"), QStringLiteral("Typ")}));
    // The first three columns are hidden and skipped. Account 0 makes this payment a Bestellung.
    EXPECT_EQ(rowTexts(w.list(), 1).mid(3), (QStringList{QStringLiteral("Kasse Anna"), QStringLiteral("Muster Erika"),
                                                QStringLiteral("2,50 €"), QStringLiteral("Bar"),
                                                QStringLiteral("13.05.2004 09:00:00"), QStringLiteral("Bestellung")}));
}

TEST_F(PaymentsRendererTest, CancelKeepsTheRowsWrittenAndStillOpensTheWindow)
{
    ListWindow& w = windowWithCaption(QStringLiteral("frmPayments"), QStringLiteral("Zahlungen für Mitarbeiter"));
    onEvents = [this] {
        // The step is recorded before this runs, so a size of 2 means the second step. Its cancel
        // is read only after row 3 has been written.
        if (progressAtEvents.size() == 2)
            progress.cmdCancel_Click();
    };
    QStringList many;
    for (int i = 1; i <= 10; ++i)
        many << payment(i, "Muster Max", "1", "1");
    renderPayments(many, services, screen);
    EXPECT_EQ(progressAtEvents, (std::vector<int>{1, 2}));
    EXPECT_EQ(w.list().cell(2, 0).text, QStringLiteral("3")); // written before the cancel was read
    EXPECT_EQ(w.list().cell(3, 0).text, QString());
    // The caption counts the 10 payments delivered, not the 3 rows written.
    EXPECT_EQ(w.caption(), QStringLiteral("Zahlungen für Mitarbeiter [10]"));
    EXPECT_EQ(screen.modal, QStringList{QStringLiteral("frmPayments")});
    EXPECT_EQ(screen.pointer, (QList<bool>{true, false}));
}

TEST_F(PaymentsRendererTest, NoPaymentsRestoreThePointerAndOpenNothing)
{
    windowWithCaption(QStringLiteral("frmPayments"), QStringLiteral("Zahlungen für User"));
    prompter.answer(Answer::Ok);
    renderPayments({}, services, screen);
    EXPECT_EQ(prompter.lastQuestion().text, QStringLiteral("Keine Zahlungen zum anzeigen."));
    EXPECT_EQ(prompter.lastQuestion().icon, Icon::Information);
    // The pointer is put back on this path too, although no window opens.
    EXPECT_EQ(screen.pointer, (QList<bool>{true, false}));
    EXPECT_TRUE(screen.modal.isEmpty());
    EXPECT_FALSE(progress.isVisible());
}

} // namespace
} // namespace cafe::admin::test
