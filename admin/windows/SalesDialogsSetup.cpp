/*
 * Registers how the sales dialogs are made and filled; the dialogs themselves are created later,
 * when their form name is requested. Most go into ProgramDialogs, while the progressive rate and
 * the special offers go to the counter's sales screen, which runs them modally. The payment forms'
 * list is installed last. The lambdas keep references to the counter and to parts of the
 * operations, so both have to outlive their use.
 */
#include "admin/windows/AreaSetups.h"

#include "admin/lists/DialogForm.h"
#include "admin/lists/PeopleFillers.h"
#include "admin/lists/SalesLists.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/sales/PaymentFormsWindow.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/ListWindowSetup.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmNewAccount.h"
#include "admin/windows/frmNewPaymentForm.h"
#include "admin/windows/frmPaymentMode.h"
#include "admin/windows/frmProgressiveRate.h"
#include "admin/windows/frmSetRate.h"
#include "admin/windows/frmSpecialOffer.h"

namespace cafe::admin {

SalesDialogsSetup::SalesDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                     QObject* parent)
    : QObject(parent)
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    // A local of this constructor, so the factories capture it by value; a reference would dangle
    // by the time they run.
    const DialogPresenter::Services services{prompter, counter.presenter(), &dialogs};

    registerFormDialog<frmNewPaymentForm, NewPaymentForm>(dialogs, QStringLiteral("frmNewPaymentForm"), main,
        [services] { return std::make_unique<NewPaymentForm>(services); });
    operations.fillers().setFiller(QStringLiteral("fillPaymentForm"),
        [&counter](const QStringList& records, EditorDialog& dialog) {
            // The renderer services are asked for at each fill, not once at registration.
            return fillPaymentForm(records, dialog, counter.listRenderers().services());
        });
    registerFormDialog<frmPaymentMode, PaymentMode>(dialogs, QStringLiteral("frmPaymentMode"), main,
        [services, &counter] { return std::make_unique<PaymentMode>(services, counter.presenter().dataAccess(), counter.ordersChanged()); });
    // This filler has a member of its own instead of a form name, as it takes an amount besides
    // the records.
    operations.fillers().paymentMode = [&counter](const QStringList& forms, double amount, EditorDialog& dialog) {
        // PresenterForm needs the DialogPresenter behind the interface. A dialog of another kind
        // yields Failed and nothing is filled.
        auto* presenter = dynamic_cast<DialogPresenter*>(&dialog);
        if (!presenter)
            return FillOutcome::Failed;
        PresenterForm form(*presenter);
        return fillPaymentMode(forms, amount, form, counter.listRenderers().services());
    };
    // ops is bound to the operations object now, whereas data access and clock are fetched from
    // the counter each time an account dialog is made.
    registerFormDialog<frmNewAccount, NewAccount>(dialogs, QStringLiteral("frmNewAccount"), main,
        [services, &ops = operations.operations(), &counter] {
            return std::make_unique<NewAccount>(services, ops, counter.presenter().dataAccess(), counter.clock());
        });
    operations.fillers().setFiller(QStringLiteral("fillAccount"), [&counter](const QStringList& records, EditorDialog& dialog) {
        auto* presenter = dynamic_cast<DialogPresenter*>(&dialog);
        if (!presenter)
            return FillOutcome::Failed;
        // The adapter lives only for this call; what has been filled in stays with the presenter.
        PresenterForm form(*presenter);
        return fillAccount(records, form, counter.clock());
    });

    // The hourly rates end the program on a save, as the main window ends it without its closing question.
    registerFormDialog<frmSetRate, SetRate>(dialogs, QStringLiteral("frmSetRate"), main, [services, &counter] {
        return std::make_unique<SetRate>(services, counter.presenter().dataAccess(), counter.general(), counter.clock(),
            [&counter] { counter.presenter().endProgram(); });
    });
    // The two dialogs below are registered with the sales screen and not with ProgramDialogs, and
    // their presenters get a null dialogs pointer.
    const DialogPresenter::Services unregistered{prompter, counter.presenter(), nullptr};
    counter.salesScreen().registerListDialog(QStringLiteral("frmProgressiveRate"),
        [unregistered](ListWindow& window, QWidget* parent) -> QDialog* {
            // The dialog takes a reference to the presenter, so the presenter is made first and
            // without a parent. setParent() then ties it to the dialog: deleting the dialog
            // deletes both, the presenter only after the dialog's own destructor body has run.
            auto* presenter = new ProgressiveRate(unregistered, window);
            auto* dialog = new frmProgressiveRate(*presenter, window, parent);
            presenter->setParent(dialog);
            return dialog;
        });
    // This one needs no list window, so it is opened by dialog() and showDialogModal(), while the
    // progressive rate goes through showModal() with its ListWindow.
    counter.salesScreen().registerDialog(QStringLiteral("frmSpecialOffer"), [unregistered](QWidget* parent) -> QDialog* {
        auto* presenter = new SpecialOffer(unregistered);
        auto* dialog = new frmSpecialOffer(*presenter, parent);
        presenter->setParent(dialog);
        return dialog;
    });

    // Window, prompter and status panel are handed in whenever the list window is made; ops and
    // general are bound here by reference and have to stay alive until then.
    installList(gridListSetup(QStringLiteral("frmPaymentForms"),
                    [&ops = operations.operations(), &general = counter.general()](
                        ListWindow& w, Prompter& p, StatusPanel& s) {
                        return new PaymentFormsWindow(w, p, s, ops, general);
                    },
                    QStringLiteral("&Alles auswählen"), QStringLiteral("&Neue Zahlungsart")),
        counter, operations, prompter, this);
}

} // namespace cafe::admin
