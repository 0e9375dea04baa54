#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

class ListWindows;

// frmNewComputer: records a new computer or changes the current one (its network name stays as stored). The
// engine checks permission and duplicate names. A change is written back into the computer list's row.
class NewComputer final : public DialogPresenter {
    Q_OBJECT
public:
    NewComputer(Services services, ListWindows& windows, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    void renderToSourceForm();

protected:
    void Form_Unload() override { clearHint(); }

private:
    ListWindows& m_windows;
    // The save's key from the editor's opening on: OK again after a lost answer stores no second computer.
    KeyedWrite m_save;
};

} // namespace cafe::admin
