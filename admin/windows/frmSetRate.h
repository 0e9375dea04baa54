/*
 * Declares a dialog that holds its generated form and works on a SetRate presenter.
 */
#pragma once

#include "admin/sales/SetRate.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmSetRate;
}

namespace cafe::admin {

// The hourly rates dialog.
class frmSetRate final : public FormDialog {
    Q_OBJECT
public:
    explicit frmSetRate(SetRate& presenter, QWidget* parent = nullptr);
    ~frmSetRate() override;

private:
    // Owned here and freed with the dialog.
    std::unique_ptr<Ui::frmSetRate> m_ui;
};

} // namespace cafe::admin
