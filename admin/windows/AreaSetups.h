#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Each brings one area's windows into the running counter; made once by the counter's operations, as their
// children.

// Brings the sales dialogs into the running counter: the payment forms' list and editor, the payment dialog,
// the rates, price steps and special offers, and the account editor with its filler.
class SalesDialogsSetup final : public QObject {
    Q_OBJECT
public:
    SalesDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

// Brings the stock into the running counter: the stock item editor with its filler and the low-stock check.
class StockDialogsSetup final : public QObject {
    Q_OBJECT
public:
    StockDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

// Brings the lists of the stock and of the booked payments into the running counter: the stock list's buttons,
// menu and toolbar methods, and the payments window with its invoice.
class StockListSetup final : public QObject {
    Q_OBJECT
public:
    StockListSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                   QObject* parent = nullptr);
};

// Brings the workstation windows into the running counter: the lists' buttons, menus and toolbar methods,
// and their editors with their fillers.
class WorkstationDialogsSetup final : public QObject {
    Q_OBJECT
public:
    WorkstationDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                            QObject* parent = nullptr);
};

// Brings the customer windows into the running counter: the customer editor with its filler, the account
// choice, and the customers' and accounts' lists with their menus and toolbar methods.
class CustomerDialogsSetup final : public QObject {
    Q_OBJECT
public:
    CustomerDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                         QObject* parent = nullptr);
};

// Brings the order windows into the running counter: the counter order, the order details and the orders list's
// row commands, hints and order poll.
class OrderDialogsSetup final : public QObject {
    Q_OBJECT
public:
    OrderDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

// Brings the staff windows into the running counter: the employee editor with its filler, the employees list,
// the work-time log and the call and computer log with their buttons, menus and toolbar methods.
class StaffDialogsSetup final : public QObject {
    Q_OBJECT
public:
    StaffDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

} // namespace cafe::admin
