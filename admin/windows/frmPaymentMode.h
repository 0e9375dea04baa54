/*
 * Declares a dialog made of a generated form and a PaymentMode presenter, which it takes by
 * reference.
 */
#pragma once

#include "admin/sales/PaymentMode.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmPaymentMode;
}

namespace cafe::admin {

// The payment dialog.
class frmPaymentMode final : public FormDialog {
    Q_OBJECT
public:
    explicit frmPaymentMode(PaymentMode& presenter, QWidget* parent = nullptr);
    // Needs the complete Ui type, hence no inline body.
    ~frmPaymentMode() override;

private:
    std::unique_ptr<Ui::frmPaymentMode> m_ui;
};

} // namespace cafe::admin
