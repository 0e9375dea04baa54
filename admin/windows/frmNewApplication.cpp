/*
 * Creates the widgets from the generated form before bind() runs, so the base class finds them in
 * place.
 */
#include "admin/windows/frmNewApplication.h"

#include "ui_frmNewApplication.h"

namespace cafe::admin {

frmNewApplication::frmNewApplication(NewApplication& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewApplication>())
{
    m_ui->setupUi(this);
    bind();
}

frmNewApplication::~frmNewApplication() = default;

} // namespace cafe::admin
