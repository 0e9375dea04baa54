/*
 * Fills the dialog from its generated form, then binds it; setupUi() goes first because it makes
 * the widgets.
 */
#include "admin/windows/frmAccountCreation.h"

#include "ui_frmAccountCreation.h"

namespace cafe::admin {

frmAccountCreation::frmAccountCreation(AccountCreation& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmAccountCreation>())
{
    m_ui->setupUi(this);
    bind();
}

frmAccountCreation::~frmAccountCreation() = default;

} // namespace cafe::admin
