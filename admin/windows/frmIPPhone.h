/*
 * Joins the generated phone form to its IPPhone presenter through FormDialog.
 */
#pragma once

#include "admin/workstations/IPPhone.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmIPPhone;
}

namespace cafe::admin {

class frmIPPhone final : public FormDialog {
    Q_OBJECT
public:
    explicit frmIPPhone(IPPhone& presenter, QWidget* parent = nullptr);
    ~frmIPPhone() override;

private:
    // Owns the form's pointers; the widgets themselves belong to the dialog.
    std::unique_ptr<Ui::frmIPPhone> m_ui;
};

} // namespace cafe::admin
