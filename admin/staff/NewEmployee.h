#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/KeyedWrite.h"

namespace cafe::admin {

// frmNewEmployee: creates an employee or changes the one it was opened for. The level box offers the levels
// the logged-in employee may give; a change describes a valid level at once, while the check of what was typed
// waits until the box loses the focus or the dialog saves, and puts back the last valid level. The password box
// is empty when editing; left empty it keeps the stored password.
class NewEmployee final : public DialogPresenter {
    Q_OBJECT
public:
    explicit NewEmployee(Services services, QObject* parent = nullptr);

    static QString hintText();
    static QString requiredText();
    static QString nameRequiredText();
    static QString selfDemotionText();

    // The edit keeps the employee current when it opened; a refill for another one takes that one.
    void setAction(const QString& action) override;
    // The levels offered are those the logged-in employee may give; the list is replaced, never doubled.
    void addListItems(const QString& control, const QStringList& items) override;

    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void CmdSave_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    Q_INVOKABLE void txtSecurityLevel_Click() { describe(); }
    // The typed level is checked once the box is left.
    void txtSecurityLevel_LostFocus() { checkLevel(); }

    int employeeID() const { return m_employeeID; }

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    void describe();
    // False after telling that the box holds no level that may be chosen; the last valid level is back.
    bool checkLevel();
    bool save(int level);

    int m_employeeID = 0;
    QString m_lastLevel;
    bool m_checking = false;
    // The new employee's key from the dialog's opening on: OK again after a lost answer is no taken name.
    KeyedWrite m_save;
};

} // namespace cafe::admin
