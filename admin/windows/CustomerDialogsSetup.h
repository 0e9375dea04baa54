#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the customer windows into the running counter: the customer editor with its filler, the account
// choice, and the customers' and accounts' lists with their menus and toolbar methods.
class CustomerDialogsSetup final : public QObject {
    Q_OBJECT
public:
    CustomerDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                         QObject* parent = nullptr);
};

} // namespace cafe::admin
