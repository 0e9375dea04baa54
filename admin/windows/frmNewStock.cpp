#include "admin/windows/frmNewStock.h"

#include "ui_frmNewStock.h"

namespace cafe::admin {

frmNewStock::frmNewStock(NewStock& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewStock>())
{
    m_ui->setupUi(this);
    bind();
}

frmNewStock::~frmNewStock() = default;

} // namespace cafe::admin
