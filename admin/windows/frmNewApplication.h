/*
 * Declares a FormDialog over a NewApplication presenter; the generated form is only
 * forward-declared, so the destructor is defined where that type is complete.
 */
#pragma once

#include "admin/workstations/NewApplication.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewApplication;
}

namespace cafe::admin {

class frmNewApplication final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewApplication(NewApplication& presenter, QWidget* parent = nullptr);
    ~frmNewApplication() override;

private:
    std::unique_ptr<Ui::frmNewApplication> m_ui;
};

} // namespace cafe::admin
