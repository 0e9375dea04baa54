#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the order windows into the running counter: the counter order, the order details and the orders list's
// row commands, hints and order poll.
class OrderDialogsSetup final : public QObject {
    Q_OBJECT
public:
    OrderDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

} // namespace cafe::admin
