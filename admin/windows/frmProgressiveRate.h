#pragma once

#include "admin/sales/ProgressiveRate.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmProgressiveRate;
}

namespace cafe::admin {

class ListWindow;

// The price steps dialog: its grid shows the list window that the filler wrote, in step with the presenter's
// rows; it owns its presenter.
class frmProgressiveRate final : public FormDialog {
    Q_OBJECT
public:
    frmProgressiveRate(ProgressiveRate& presenter, ListWindow& window, QWidget* parent = nullptr);
    ~frmProgressiveRate() override;

private:
    std::unique_ptr<Ui::frmProgressiveRate> m_ui;
};

} // namespace cafe::admin
