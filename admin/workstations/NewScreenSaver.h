#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

#include <optional>

namespace cafe::admin {

class ListWindows;

// frmNewScreenSaver: creates an advertising page or changes the current one. Both times must lie between 10
// and 60 seconds and the address must not be empty; every failure, the engine's included, shows the one
// invalid-input text. A change is written back into the advertising page list's row.
class NewScreenSaver final : public DialogPresenter {
    Q_OBJECT
public:
    NewScreenSaver(Services services, ListWindows& windows, QObject* parent = nullptr);

    static QString hintText();
    // A typed time in seconds as the engine takes it, rounded half to even; nullopt when it is no number in
    // the regional format or lies outside 10 to 60.
    static std::optional<int> seconds(const QString& typed);

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    Q_INVOKABLE void cmdBrowse_Click();
    void renderToSourceForm();

protected:
    void Form_Unload() override { clearHint(); }

private:
    ListWindows& m_windows;
    // The save's key from the editor's opening on: OK again after a lost answer stores no second page.
    KeyedWrite m_save;
};

} // namespace cafe::admin
