/*
 * Fills the dialog from the generated form, then calls bind(), which needs the widgets to exist
 * already.
 */
#include "admin/windows/frmNewComputer.h"

#include "ui_frmNewComputer.h"

namespace cafe::admin {

frmNewComputer::frmNewComputer(NewComputer& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewComputer>())
{
    m_ui->setupUi(this);
    bind();
}

frmNewComputer::~frmNewComputer() = default;

} // namespace cafe::admin
