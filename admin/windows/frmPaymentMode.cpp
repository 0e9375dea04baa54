#include "admin/windows/frmPaymentMode.h"

#include "ui_frmPaymentMode.h"

#include <QCompleter>

namespace cafe::admin {

frmPaymentMode::frmPaymentMode(PaymentMode& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmPaymentMode>())
{
    m_ui->setupUi(this);
    bind();
    // The form is shown as it was chosen or typed ("Account" beside the stored "ACCOUNT"): leaving the box does
    // not rewrite it in the spelling of a list entry.
    m_ui->txtPaymentMode->completer()->setCaseSensitivity(Qt::CaseSensitive);
}

frmPaymentMode::~frmPaymentMode() = default;

} // namespace cafe::admin
