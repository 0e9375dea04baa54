#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"
#include "platform/DataAccessInterface.h"

namespace cafe {
class Clock;
}

namespace cafe::admin {

class modDataAccess;
class modOperations;

// frmNewAccount: creates an account or changes one, and books money ("Dynamic") or time ("Flat") onto it. A save
// writes the balance's change and only the fields the employee changed; a change of the balance is stored only
// with the payment the payment dialog books for it. A total below 0 is refused before anything is stored.
class NewAccount final : public DialogPresenter {
    Q_OBJECT
public:
    NewAccount(Services services, modOperations& operations, modDataAccess& data, Clock& clock,
        QObject* parent = nullptr);

    static QString hintText();
    static QString paymentQuestionText();
    static QString unpaidNewAccountText(const QString& userName);
    static QString pricingFailedText();
    // The question before "Löschen" empties the balance, naming what the account holds now.
    static QString emptyBalanceQuestionText(double balance);
    // What "Gesamtbetrag" shows while "Geldbetrag hinzufügen" holds no amount: no total that would not be stored.
    static QString unreadableTotalText() { return QStringLiteral("—"); }

    // What each step button adds or takes away, by button, for its tooltip: its sign alone says nothing.
    static QHash<QString, QString> stepTexts();

    void setLoadedRate(double rate) override { m_loadedRate = rate; }
    void setLoadedAmount(double amount) override;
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
    void addTypedMinutes();
    void showExpiry();
    void clearBooking();
    // On closing after a refused account: removes the customer stored for it just before.
    void dropCustomerWithoutAccount();
    // The account's fields as the form shows them, for a balance of `total`; throws on a date it cannot read.
    AccountFields fieldsOnForm(double total) const;
    // What the employee left in the form; false when it cannot be stored (shown).
    bool read(double& total, AccountFields& edited, int& days) const;

    modOperations& m_operations;
    modDataAccess& m_data;
    Clock& m_clock;
    // A save stored unpaid is keyed by this editor: saving again after a lost answer adds nothing twice.
    KeyedWrite m_save;
    // The new account's own: its top-up is stored under m_save's.
    KeyedWrite m_create;
    // The base of the totals the form shows; "Löschen" sets it to nothing.
    double m_loadedAmount = 0;
    // The minutes to add that the total holds already.
    double m_minutesAdded = 0;
    // The balance the editor opened with: a save stores the shown total as its difference from this, so that
    // minutes booked meanwhile stay booked; "Löschen" empties what the account holds when it is saved.
    double m_openedAmount = 0;
    double m_loadedRate = 0;
    // What the editor showed when it opened: a save writes only what differs from it.
    AccountFields m_opened;
    // The customer the customer editor stored for this account while no account of it is stored yet, after a save
    // was refused; 0 otherwise.
    int m_customerWithoutAccount = 0;
};

} // namespace cafe::admin
