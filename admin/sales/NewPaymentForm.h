#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

// frmNewPaymentForm "Neue Zahlungsart": creates a payment form or changes the current one's name and
// description; the engine checks the reserved name and duplicates.
class NewPaymentForm final : public DialogPresenter {
    Q_OBJECT
public:
    explicit NewPaymentForm(Services services, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void Form_Unload() override { clearHint(); }

private:
    // The new form's key from the dialog's opening on: OK again after a lost answer is no taken name.
    KeyedWrite m_save;
};

} // namespace cafe::admin
