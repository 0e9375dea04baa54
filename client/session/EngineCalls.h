#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

namespace cafe::client {

// Where the session's calls that may wait on the database run. `work` runs away from the session's thread when it
// can, `then` back on the session's thread once work is over; work never throws. This plain form runs both at
// once, here, where nothing else turns meanwhile (tests on a hand-moved clock).
class EngineCalls {
public:
    virtual ~EngineCalls() = default;
    virtual void run(std::function<void()> work, std::function<void()> then)
    {
        work();
        then();
    }
};

// Work on one thread of its own, in the order asked, so a server that does not answer never holds up the windows;
// the answers come back through the event loop of the thread that made this object.
class ThreadedEngineCalls final : public EngineCalls {
public:
    ThreadedEngineCalls();
    ~ThreadedEngineCalls() override;
    void run(std::function<void()> work, std::function<void()> then) override;

private:
    QObject m_home;
    QThreadPool m_pool; // after m_home: a call still running is waited for before the answers' home goes
};

} // namespace cafe::client
