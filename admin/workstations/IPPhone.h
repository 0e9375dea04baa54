#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

class ListWindows;

// frmIPPhone: creates a telephone prefix or changes the current one. The four texts go to the engine as
// typed; the engine checks permission and duplicates. A change is written back into the prefix list's row.
class IPPhone final : public DialogPresenter {
    Q_OBJECT
public:
    IPPhone(Services services, ListWindows& windows, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override;
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    void renderToSourceForm();

protected:
    void Form_Unload() override { clearHint(); }

private:
    ListWindows& m_windows;
    // The save's key from the editor's opening on: OK again after a lost answer stores no second prefix.
    KeyedWrite m_save;
};

} // namespace cafe::admin
