#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the staff windows into the running counter: the employee editor with its filler, the employees list,
// the work-time log and the call and computer log with their buttons, menus and toolbar methods.
class StaffDialogsSetup final : public QObject {
    Q_OBJECT
public:
    StaffDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

} // namespace cafe::admin
