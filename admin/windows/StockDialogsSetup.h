#pragma once

#include <QObject>

namespace cafe {
class Prompter;
}

namespace cafe::admin {

class CounterMain;
class CounterOperations;

// Brings the stock into the running counter: the stock item editor with its filler and the low-stock check.
class StockDialogsSetup final : public QObject {
    Q_OBJECT
public:
    StockDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                      QObject* parent = nullptr);
};

} // namespace cafe::admin
