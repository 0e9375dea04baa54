#pragma once

#include "admin/customers/NewAccount.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewAccount;
}

namespace cafe::admin {

// The account editor; Enter in the money box saves.
class frmNewAccount final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewAccount(NewAccount& presenter, QWidget* parent = nullptr);
    ~frmNewAccount() override;

private:
    std::unique_ptr<Ui::frmNewAccount> m_ui;
};

} // namespace cafe::admin
