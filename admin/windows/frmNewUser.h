#pragma once

#include "admin/customers/NewUser.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewUser;
}

namespace cafe::admin {

// The customer editor; its boxes select their text on focus.
class frmNewUser final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewUser(NewUser& presenter, QWidget* parent = nullptr);
    ~frmNewUser() override;

private:
    std::unique_ptr<Ui::frmNewUser> m_ui;
};

} // namespace cafe::admin
