#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the report windows into the running counter: the report dates dialog that the report commands open
// and the call report dialog (from the menu and from the call log).
class ReportDialogsSetup final : public QObject {
    Q_OBJECT
public:
    ReportDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                       QObject* parent = nullptr);
};

} // namespace cafe::admin
