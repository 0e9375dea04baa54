#pragma once

#include <QObject>

namespace cafe::admin {

class CounterMain;

// The lists that show accounts follow a change made in another window: once the command that made it has ended
// (a batch holds the progress window until then), each such list beside the active window of the work area is
// read again without taking the focus. The active one is where the change was made and reads itself.
class AccountListsFollow final : public QObject {
public:
    AccountListsFollow(CounterMain& counter, QObject* parent);

    // Changes told while a command runs are followed once.
    void changed();

private:
    void follow();

    CounterMain& m_counter;
    bool m_pending = false;
};

} // namespace cafe::admin
