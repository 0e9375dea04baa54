#include "admin/windows/frmNewAccount.h"

#include "ui_frmNewAccount.h"

namespace cafe::admin {

frmNewAccount::frmNewAccount(NewAccount& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewAccount>())
{
    m_ui->setupUi(this);
    bind();
    limitToColumns("Tbl_Accounts",
        {{"txtUserName", "UserName"}, {"txtRootCafe", "RootCafe"}, {"txtLastComputer", "LastComputer"}});
}

frmNewAccount::~frmNewAccount() = default;

} // namespace cafe::admin
