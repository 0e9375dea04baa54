#pragma once

#include "common/Prompter.h"
#include "platform/DataAccessInterface.h"

#include <QString>

#include <functional>

namespace cafe::admin {

// One write of a dialog (a top-up with its payment, an order with its stock, a new record), keyed from the dialog's
// opening on, so that pressing OK again after a lost answer stores nothing twice.
class KeyedWrite {
public:
    KeyedWrite();

    const QString& key() const { return m_key; }

    // Runs `write`, which hands key() to the engine and answers the stored ID. After a failed try the database
    // is asked first whether that try was stored under this key, which no other dialog has: then the staff are told
    // so and its ID comes back, and nothing is written again. A failure of `write` passes on.
    int run(DataAccessInterface& engine, Prompter* prompter, const std::function<int()>& write);

    static QString firstTryStoredText();

private:
    QString m_key;
    bool m_triedBefore = false;
};

} // namespace cafe::admin
