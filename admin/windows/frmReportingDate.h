#pragma once

#include "admin/reports/ReportingDate.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmReportingDate;
}

namespace cafe::admin {

class frmReportingDate final : public FormDialog {
    Q_OBJECT
public:
    explicit frmReportingDate(reports::ReportingDate& presenter, QWidget* parent = nullptr);
    ~frmReportingDate() override;

protected:
    // The commands that hide the report variants do so before the show: the window fits what is left.
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::frmReportingDate> m_ui;
};

} // namespace cafe::admin
