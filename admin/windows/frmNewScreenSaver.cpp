/*
 * Builds a dialog on a NewScreenSaver presenter; bind() comes after setupUi(), which makes the
 * controls it works with.
 */
#include "admin/windows/frmNewScreenSaver.h"
#include "ui_frmNewScreenSaver.h"

namespace cafe::admin {

frmNewScreenSaver::frmNewScreenSaver(NewScreenSaver& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewScreenSaver>())
{
    m_ui->setupUi(this);
    bind();
}

frmNewScreenSaver::~frmNewScreenSaver() = default;

} // namespace cafe::admin
