/*
 * Joins the generated call report form to its reports::IpCallReport presenter through FormDialog.
 */
#pragma once

#include "admin/reports/IpCallReport.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmIpCallReport;
}

namespace cafe::admin {

class frmIpCallReport final : public FormDialog {
    Q_OBJECT
public:
    explicit frmIpCallReport(reports::IpCallReport& presenter, QWidget* parent = nullptr);
    // Needs the complete Ui class, which only the .cpp includes.
    ~frmIpCallReport() override;

private:
    std::unique_ptr<Ui::frmIpCallReport> m_ui;
};

} // namespace cafe::admin
