#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the workstation windows into the running counter: the lists' buttons, menus and toolbar methods,
// and their editors with their fillers.
class WorkstationDialogsSetup final : public QObject {
    Q_OBJECT
public:
    WorkstationDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                            QObject* parent = nullptr);
};

} // namespace cafe::admin
