/*
 * Declares a dialog that lays a generated form over a NewScreenSaver presenter.
 */
#pragma once

#include "admin/workstations/NewScreenSaver.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmNewScreenSaver;
}

namespace cafe::admin {

class frmNewScreenSaver final : public FormDialog {
    Q_OBJECT
public:
    explicit frmNewScreenSaver(NewScreenSaver& presenter, QWidget* parent = nullptr);
    ~frmNewScreenSaver() override;

private:
    // Only forward-declared here, so the constructor and destructor must stay in the .cpp.
    std::unique_ptr<Ui::frmNewScreenSaver> m_ui;
};

} // namespace cafe::admin
