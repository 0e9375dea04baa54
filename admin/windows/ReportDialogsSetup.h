#pragma once

#include <QObject>

#include <memory>

namespace cafe {
class ProcessControl;
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the report windows into the running counter: the report dates dialog that the report commands open,
// the call report dialog (from the menu and from the call log), and the behaviour of the report programs'
// window, which starts the programs through the process control.
class ReportDialogsSetup final : public QObject {
    Q_OBJECT
public:
    ReportDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                       QObject* parent = nullptr);
    ~ReportDialogsSetup() override;

    // Tests start the programs through their own; it must outlive the windows opened after.
    void setProcessControl(ProcessControl& processes) { m_processes = &processes; }

private:
    std::unique_ptr<ProcessControl> m_own;
    ProcessControl* m_processes = nullptr;
};

} // namespace cafe::admin
