#pragma once

#include "admin/staff/NewEmployee.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewEmployee;
}

namespace cafe::admin {

// The employee editor's four tabs; the level box hands its loss of the focus to the presenter's check.
class frmNewEmployee final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewEmployee(NewEmployee& presenter, QWidget* parent = nullptr);
    ~frmNewEmployee() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmNewEmployee> m_ui;
    NewEmployee& m_presenter;
};

} // namespace cafe::admin
