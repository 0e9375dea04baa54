/*
 * Builds a dialog on a NewPaymentForm presenter: setupUi() creates the controls, and only then can
 * bind() find them in place.
 */
#include "admin/windows/frmNewPaymentForm.h"

#include "ui_frmNewPaymentForm.h"

namespace cafe::admin {

frmNewPaymentForm::frmNewPaymentForm(NewPaymentForm& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewPaymentForm>())
{
    m_ui->setupUi(this);
    bind();
}

frmNewPaymentForm::~frmNewPaymentForm() = default;

} // namespace cafe::admin
