/*
 * Declares a FormDialog that takes a NewComputer presenter and owns its generated form, whose full
 * type only the source file needs.
 */
#pragma once

#include "admin/workstations/NewComputer.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewComputer;
}

namespace cafe::admin {

class frmNewComputer final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewComputer(NewComputer& presenter, QWidget* parent = nullptr);
    ~frmNewComputer() override;

private:
    std::unique_ptr<Ui::frmNewComputer> m_ui;
};

} // namespace cafe::admin
