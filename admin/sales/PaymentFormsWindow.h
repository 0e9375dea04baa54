#pragma once

#include "admin/core/ListBehaviour.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmPaymentForms "Alle Zahlungsarten" on the shared list behaviour. A new payment form reads the list again; a
// deletion or an edit leaves the old rows shown until the employee refreshes.
class PaymentFormsWindow final : public ListBehaviour {
    Q_OBJECT
public:
    PaymentFormsWindow(
        ListWindow& window, Prompter& prompter, StatusPanel& status, modOperations& operations, modGeneral& general);

    static QString hintText();
    static ListCommands commands(modOperations& operations, modGeneral& general);

    static PaymentFormsWindow* of(ListWindow* window)
    {
        return qobject_cast<PaymentFormsWindow*>(ListBehaviour::of(window));
    }
};

} // namespace cafe::admin
