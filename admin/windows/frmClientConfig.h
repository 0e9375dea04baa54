/*
 * Joins the generated client form to its ClientConfig presenter through FormDialog.
 */
#pragma once

#include "admin/workstations/ClientConfig.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
// Declared only, so users of this header do not need the generated one.
class frmClientConfig;
}

namespace cafe::admin {

class frmClientConfig final : public FormDialog {
    Q_OBJECT
public:
    explicit frmClientConfig(ClientConfig& presenter, QWidget* parent = nullptr);
    ~frmClientConfig() override;

private:
    std::unique_ptr<Ui::frmClientConfig> m_ui;
};

} // namespace cafe::admin
