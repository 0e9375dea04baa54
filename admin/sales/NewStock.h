#pragma once

#include "admin/core/DialogPresenter.h"

namespace cafe::admin {

// frmNewStock "Wareninformation": creates a stock item or changes the current one, a new delivery included;
// the quantity typed replaces the stock.
class NewStock final : public DialogPresenter {
    Q_OBJECT
public:
    explicit NewStock(Services services, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void TabStrip_Click();
    Q_INVOKABLE void cmdNow_Click();
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }
};

} // namespace cafe::admin
