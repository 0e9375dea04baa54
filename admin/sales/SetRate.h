#pragma once

#include "admin/core/DialogPresenter.h"

#include <functional>

namespace cafe {
class Clock;
}

namespace cafe::admin {

class modDataAccess;
class modGeneral;

// frmSetRate "Stundensätze": the cafe's rates per hour (stored per minute), the wait before a recalculation,
// the guest accounts' minimum and the rate mode. A confirmed save closes the employee's work time and ends the
// program through endProgram, since the running counter keeps the rates it read at its start.
class SetRate final : public DialogPresenter {
    Q_OBJECT
public:
    // `general` shows the price steps.
    SetRate(Services services, modDataAccess& data, modGeneral& general, Clock& clock, std::function<void()> endProgram,
        QObject* parent = nullptr);

    static QString hintText();
    static QString restartQuestionText();

    // Not shown when the stored rates could not be read (the failure was told).
    void show(bool modal) override;
    bool ratesRead() const { return m_read; }
    void Form_Activate() override { showHint(hintText()); }
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click() { unload(); }
    Q_INVOKABLE void cmdProgressiveRate_Click();

protected:
    void onChange(const QString& control) override;
    void Form_Unload() override { clearHint(); }

private:
    void Form_Load();

    modDataAccess& m_data;
    modGeneral& m_general;
    Clock& m_clock;
    std::function<void()> m_endProgram;
    bool m_read = false;
};

} // namespace cafe::admin
