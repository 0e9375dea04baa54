/*
 * Sets up the generated client form and calls bind() only after that, when its widgets exist.
 */
#include "admin/windows/frmClientConfig.h"

#include "ui_frmClientConfig.h"

namespace cafe::admin {

frmClientConfig::frmClientConfig(ClientConfig& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmClientConfig>())
{
    m_ui->setupUi(this);
    bind();
}

frmClientConfig::~frmClientConfig() = default;

} // namespace cafe::admin
