/*
 * Sets up the generated phone form first, then binds its finished widgets through FormDialog.
 */
#include "admin/windows/frmIPPhone.h"

#include "ui_frmIPPhone.h"

namespace cafe::admin {

frmIPPhone::frmIPPhone(IPPhone& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmIPPhone>())
{
    m_ui->setupUi(this);
    bind();
}

frmIPPhone::~frmIPPhone() = default;

} // namespace cafe::admin
