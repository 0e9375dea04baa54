/*
 * Declares a dialog that joins a generated form to its NewPaymentForm presenter.
 */
#pragma once

#include "admin/sales/NewPaymentForm.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewPaymentForm;
}

namespace cafe::admin {

class frmNewPaymentForm final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewPaymentForm(NewPaymentForm& presenter, QWidget* parent = nullptr);
    // Defined in the .cpp, where the Ui type is complete, as unique_ptr's delete needs.
    ~frmNewPaymentForm() override;

private:
    std::unique_ptr<Ui::frmNewPaymentForm> m_ui;
};

} // namespace cafe::admin
