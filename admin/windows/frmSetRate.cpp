/*
 * Builds the hourly rates dialog; setupUi() must precede bind(), which needs the controls made.
 */
#include "admin/windows/frmSetRate.h"

#include "ui_frmSetRate.h"

namespace cafe::admin {

frmSetRate::frmSetRate(SetRate& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmSetRate>())
{
    m_ui->setupUi(this);
    bind();
}

frmSetRate::~frmSetRate() = default;

} // namespace cafe::admin
