/*
 * Builds the payment dialog: the generated form's controls come first, then bind() ties in the
 * PaymentMode presenter.
 */
#include "admin/windows/frmPaymentMode.h"

#include "ui_frmPaymentMode.h"

namespace cafe::admin {

frmPaymentMode::frmPaymentMode(PaymentMode& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmPaymentMode>())
{
    m_ui->setupUi(this);
    bind();
}

frmPaymentMode::~frmPaymentMode() = default;

} // namespace cafe::admin
