/*
 * Builds the special offers dialog: first the controls from the generated form, then their binding
 * to the SpecialOffer presenter.
 */
#include "admin/windows/frmSpecialOffer.h"

#include "ui_frmSpecialOffer.h"

namespace cafe::admin {

frmSpecialOffer::frmSpecialOffer(SpecialOffer& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmSpecialOffer>())
{
    m_ui->setupUi(this);
    bind();
}

frmSpecialOffer::~frmSpecialOffer() = default;

} // namespace cafe::admin
