#pragma once

#include "admin/sales/SpecialOffer.h"
#include "admin/windows/FormDialog.h"

#include <memory>

namespace Ui {
class frmSpecialOffer;
}

namespace cafe::admin {

// The special offers dialog; made for the read command's registry, it owns its presenter.
class frmSpecialOffer final : public FormDialog {
    Q_OBJECT
public:
    explicit frmSpecialOffer(SpecialOffer& presenter, QWidget* parent = nullptr);
    ~frmSpecialOffer() override;

private:
    std::unique_ptr<Ui::frmSpecialOffer> m_ui;
};

} // namespace cafe::admin
