/*
 * Declares a dialog that lays a generated form over a NewStock presenter.
 */
#pragma once

#include "admin/sales/NewStock.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewStock;
}

namespace cafe::admin {

class frmNewStock final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewStock(NewStock& presenter, QWidget* parent = nullptr);
    // Out of line: the Ui type is incomplete in this header.
    ~frmNewStock() override;

private:
    std::unique_ptr<Ui::frmNewStock> m_ui;
};

} // namespace cafe::admin
