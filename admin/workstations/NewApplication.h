#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

// frmNewApplication: records a program of the current computer or changes the current program. Both texts
// go to the engine as typed; the engine checks permission and a name the computer already has.
class NewApplication final : public DialogPresenter {
    Q_OBJECT
public:
    explicit NewApplication(Services services, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    Q_INVOKABLE void cmdBrowse_Click();

protected:
    void Form_Unload() override { clearHint(); }

private:
    // The save's key from the editor's opening on: OK again after a lost answer stores no second program.
    KeyedWrite m_save;
};

} // namespace cafe::admin
