#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the sales dialogs into the running counter: the payment forms' list and editor, the payment dialog,
// the rates, price steps and special offers, and the account editor with its filler.
class SalesDialogsSetup final : public QObject {
    Q_OBJECT
public:
    SalesDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

} // namespace cafe::admin
