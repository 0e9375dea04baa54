#pragma once

#include "admin/core/DialogPresenter.h"

namespace cafe::admin {

// frmClientConfig "Client Konfiguration": the remote settings every workstation takes over, on five tabs.
// Save asks "SetClientConfig", checks every typed value, then writes the client settings and, once they are
// stored, the print settings; the dialog closes only when both were stored.
class ClientConfig final : public DialogPresenter {
    Q_OBJECT
public:
    // `printers`: the device names of this computer's printers, in the system's order.
    ClientConfig(Services services, const QStringList& printers, QObject* parent = nullptr);

    static QString hintText();
    // "Logoff" 0, "Shutdown" 1, "Restart" 2 in any case; any other text 2.
    static int shutDownOptionCode(const QString& option);

    void Form_Activate() override { showHint(hintText()); }
    void TabStrip_Click();
    Q_INVOKABLE void cmdFileBrowse_Click();
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    // False, with the refused box named, when a typed value cannot be stored.
    bool checkTyped();
    bool saveClientSettings(int level, const QString& path);
    bool savePrintSettings(int level, const QString& path);
};

} // namespace cafe::admin
