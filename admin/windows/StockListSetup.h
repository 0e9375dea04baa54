#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the lists of the stock and of the booked payments into the running counter: the stock list's buttons,
// menu and toolbar methods, and the payments window with its invoice.
class StockListSetup final : public QObject {
    Q_OBJECT
public:
    StockListSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                   QObject* parent = nullptr);
};

} // namespace cafe::admin
