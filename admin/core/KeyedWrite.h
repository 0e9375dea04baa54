#pragma once

#include "common/Prompter.h"
#include "platform/DataAccessInterface.h"

#include <QString>

#include <functional>
#include <utility>

namespace cafe::admin {

// One write of a dialog (a top-up with its payment, an order with its stock, a new record), keyed from the dialog's
// opening on, so that pressing OK again after a lost answer stores nothing twice.
class KeyedWrite {
public:
    KeyedWrite();

    const QString& key() const { return m_key; }

    // Runs `write`, which hands key() to the engine and answers the stored ID. After a failed try the database
    // is asked first whether that try was stored under this key, which no other dialog has; `write` runs again all
    // the same, for the engine holds the key to the write it stands for: the same values write nothing again and
    // the staff are told that the first try was stored, whose ID comes back; values changed since that try are
    // refused by the engine with nothing written (a failure of `write`, which passes on).
    int run(DataAccessInterface& engine, Prompter* prompter, const std::function<int()>& write);

    static QString firstTryStoredText();

    // What the dialog does with its values while the outcome of a try is unknown: `freeze(true)` after a try whose
    // answer was lost, `freeze(false)` once a try has an answer.
    void setFreeze(std::function<void(bool frozen)> freeze) { m_freeze = std::move(freeze); }
    const std::function<void(bool frozen)>& freeze() const { return m_freeze; }

private:
    void freezeFields(bool frozen) const;

    QString m_key;
    bool m_triedBefore = false;
    std::function<void(bool)> m_freeze;
};

} // namespace cafe::admin
