#pragma once

#include "admin/core/DialogPresenter.h"

namespace cafe::admin {

// frmSpecialOffer "Spezialangebote": a time window, an hourly rate, a page and a switch for every day and each
// weekday, stored all together. Storing needs "SetSpecialOffer", which the dialog asks itself.
class SpecialOffer final : public DialogPresenter {
    Q_OBJECT
public:
    explicit SpecialOffer(Services services, QObject* parent = nullptr);

    static QString hintText();

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    Q_INVOKABLE void cmdTest_Click();
    Q_INVOKABLE void cmdEveryDayFileBrowse_Click() { browse(0); }
    Q_INVOKABLE void cmdMoFileBrowse_Click() { browse(1); }
    Q_INVOKABLE void cmdDiFileBrowse_Click() { browse(2); }
    Q_INVOKABLE void cmdMiFileBrowse_Click() { browse(3); }
    Q_INVOKABLE void cmdDoFileBrowse_Click() { browse(4); }
    Q_INVOKABLE void cmdFrFileBrowse_Click() { browse(5); }
    Q_INVOKABLE void cmdSaFileBrowse_Click() { browse(6); }
    Q_INVOKABLE void cmdSoFileBrowse_Click() { browse(7); }

protected:
    void onChange(const QString& control) override;

private:
    void browse(int day);
    bool save();
};

} // namespace cafe::admin
