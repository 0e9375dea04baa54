#pragma once

#include "admin/core/DialogPresenter.h"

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
};

} // namespace cafe::admin
