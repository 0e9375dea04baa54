#pragma once

#include "admin/core/DialogPresenter.h"

namespace cafe {
class Clock;
}

namespace cafe::admin {

// frmNewAccount: creates an account or changes one, and books money ("Dynamic") or time ("Flat") onto it. The
// balance's change goes on to the payment dialog. A total below 0 is refused before anything is stored.
class NewAccount final : public DialogPresenter {
    Q_OBJECT
public:
    NewAccount(Services services, Clock& clock, QObject* parent = nullptr);

    static QString hintText();
    static QString paymentQuestionText();
    static QString pricingFailedText();

    void setLoadedAmount(double amount) override { m_loadedAmount = amount; }
    double loadedAmount() const { return m_loadedAmount; }

    void Form_Activate() override;
    Q_INVOKABLE void txtAccountType_Click();
    Q_INVOKABLE void CmdAmountPlus_Click() { stepAmount(+1); }
    Q_INVOKABLE void cmdAmountMinus_Click() { stepAmount(-1); }
    Q_INVOKABLE void cmdPlus_Click();
    Q_INVOKABLE void cmdMinus_Click();
    Q_INVOKABLE void cmdPlusOneHour_Click() { stepTime(60, false); }
    Q_INVOKABLE void cmdMinusOneHour_Click() { stepTime(-60, true); }
    Q_INVOKABLE void cmdAdd10h_Click() { stepTime(600, false); }
    Q_INVOKABLE void cmdSubtract10h_Click() { stepTime(-600, false); }
    Q_INVOKABLE void cboExpiringDays_Click() { showExpiry(); }
    Q_INVOKABLE void txtAddAmount_KeyPress(int key);
    Q_INVOKABLE void cmdReset_Click();
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override;

private:
    void TabStrip_Click();
    void txtMinutes_Change();
    void stepAmount(int sign);
    void stepTime(double step, bool bounded);
    void showExpiry();
    void clearBooking();
    // Stores the account; false when it failed (shown) or was refused.
    bool save(double& total);

    Clock& m_clock;
    double m_loadedAmount = 0;
};

} // namespace cafe::admin
