/*
 * Sets up the account editor in a fixed order: the generated widgets first, then the binding, the
 * button tooltips and the column limits of three text fields.
 */
#include "admin/windows/frmNewAccount.h"

#include "ui_frmNewAccount.h"

#include <QPushButton>

namespace cafe::admin {

frmNewAccount::frmNewAccount(NewAccount& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewAccount>())
{
    m_ui->setupUi(this);
    bind();
    const QHash<QString, QString> steps = NewAccount::stepTexts();
    // Each key is a button's object name; a key without a matching button is skipped.
    for (auto it = steps.begin(); it != steps.end(); ++it)
        if (auto* button = findChild<QPushButton*>(it.key()))
            button->setToolTip(it.value());
    limitToColumns("Tbl_Accounts",
        {{"txtUserName", "UserName"}, {"txtRootCafe", "RootCafe"}, {"txtLastComputer", "LastComputer"}});
}

frmNewAccount::~frmNewAccount() = default;

} // namespace cafe::admin
