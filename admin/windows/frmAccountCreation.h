/*
 * Joins the generated account form to its AccountCreation presenter, which goes on to FormDialog.
 */
#pragma once

#include "admin/customers/AccountCreation.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmAccountCreation;
}

namespace cafe::admin {

// The account choice after a new customer.
class frmAccountCreation final : public FormDialog {
    Q_OBJECT
public:
    explicit frmAccountCreation(AccountCreation& presenter, QWidget* parent = nullptr);
    // Defined in the .cpp, where the Ui class is complete and m_ui can delete it.
    ~frmAccountCreation() override;

private:
    std::unique_ptr<Ui::frmAccountCreation> m_ui;
};

} // namespace cafe::admin
