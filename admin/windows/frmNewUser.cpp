#include "admin/windows/frmNewUser.h"

#include "ui_frmNewUser.h"

namespace cafe::admin {

frmNewUser::frmNewUser(NewUser& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewUser>())
{
    m_ui->setupUi(this);
    bind();
}

frmNewUser::~frmNewUser() = default;

} // namespace cafe::admin
