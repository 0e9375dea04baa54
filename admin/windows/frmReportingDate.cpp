/*
 * Builds the report date dialog and fits its size anew at each show.
 */
#include "admin/windows/frmReportingDate.h"

#include "ui_frmReportingDate.h"

namespace cafe::admin {

frmReportingDate::frmReportingDate(reports::ReportingDate& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmReportingDate>())
{
    m_ui->setupUi(this);
    bind();
}

frmReportingDate::~frmReportingDate() = default;

void frmReportingDate::showEvent(QShowEvent* event)
{
    // Done before the base class handles the show, so it already has the final size.
    adjustSize();
    FormDialog::showEvent(event);
}

} // namespace cafe::admin
