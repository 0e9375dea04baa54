#pragma once

#include "admin/core/DialogPresenter.h"

namespace cafe::admin {

class modGeneral;
class modOperations;

// frmAccountCreation "Account anlegen": after a new customer was stored, the account it gets (named after it,
// random, a free one, or none). Carrying out an option closes this dialog and the customer editor below it.
class AccountCreation final : public DialogPresenter {
    Q_OBJECT
public:
    AccountCreation(Services services, modOperations& operations, modGeneral& general, QObject* parent = nullptr);

    static QString hintText();

    // Only the status bar: lblMessage keeps its header about the new customer.
    void Form_Activate() override;
    // Esc and the close box carry out no option.
    void escape() override { unload(); }
    Q_INVOKABLE void cmdOK_Click();

protected:
    void Form_Unload() override { clearHint(); }

private:
    // Unloads this dialog and then the customer editor.
    void closeBoth();
    void openAccountEditor(const QString& userName);
    void newAccount();
    void randomAccount();
    void assignAccount();

    modOperations& m_operations;
    modGeneral& m_general;
};

} // namespace cafe::admin
