/*
 * Fills a ListCommands table for the list of payment forms and hands it to the ListBehaviour base.
 * Adding, editing and deleting go to modOperations, and reading the list again goes to modGeneral.
 */
#include "admin/sales/PaymentFormsWindow.h"

#include "admin/core/ModGlobal.h"
#include "admin/core/modGeneral.h"
#include "admin/core/modOperations.h"

namespace cafe::admin {

PaymentFormsWindow::PaymentFormsWindow(
    ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general)
    : ListBehaviour(window, prompter, status, commands(operations, general))
{
}

QString PaymentFormsWindow::hintText()
{
    return QStringLiteral(
        "Sie sehen jetzt alle Zahlungsarten für Ihr Cafe. Eine Zahlungsform wird für jede Buchung gebraucht.");
}

ListCommands PaymentFormsWindow::commands(modOperations& operations, modGeneral& general)
{
    ListCommands c;
    c.hint = hintText();
    c.takeId = &ModGlobal::setCurrentPaymentFormID;
    // The lambdas hold references to operations and general, so both must outlive every copy of
    // this table. Edit and remove get no ID passed in, while removeSet receives its IDs as an
    // argument.
    c.add = [&operations] { operations.addPaymentForm(); };
    c.edit = [&operations] { operations.editCurrentPaymentForm(); };
    c.remove = [&operations] { operations.deleteCurrentPaymentForm(); };
    c.removeSet = [&operations](const QVariantList& ids) { return operations.deletePaymentForms(ids); };
    c.refresh = [&general] { general.showPaymentForms(); };
    c.refreshAfterAdd = true;
    c.refreshAfterDelete = false;
    c.toolbar = QStringLiteral("PaymentFormToolbar");
    c.keptToolbars = {QStringLiteral("ScreenSaverToolBar"), QStringLiteral("PhoneToolbar")};
    return c;
}

} // namespace cafe::admin
