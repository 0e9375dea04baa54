/*
 * Makes the call report's widgets from the generated form, then has FormDialog bind them.
 */
#include "admin/windows/frmIpCallReport.h"

#include "ui_frmIpCallReport.h"

namespace cafe::admin {

frmIpCallReport::frmIpCallReport(reports::IpCallReport& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmIpCallReport>())
{
    m_ui->setupUi(this);
    bind();
}

frmIpCallReport::~frmIpCallReport() = default;

} // namespace cafe::admin
