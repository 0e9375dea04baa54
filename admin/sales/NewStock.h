#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"
#include "platform/DataAccessInterface.h"

namespace cafe::admin {

// frmNewStock "Wareninformation": creates a stock item or changes the current one, a new delivery included.
// A change writes only the fields the employee changed, and the quantity by what the employee added or took away,
// so that what orders took meanwhile stays taken.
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
    void setAction(const QString& action) override;

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    // Throws on a price it cannot read.
    StockFields fieldsOnForm() const;

    // What the editor showed when it opened an item.
    StockFields m_opened;
    int m_openedQuantity = 0;
    // The save's key from the editor's opening on: OK again after a lost answer adds no delivery twice.
    KeyedWrite m_save;
};

} // namespace cafe::admin
