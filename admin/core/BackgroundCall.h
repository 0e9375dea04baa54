#pragma once

#include "common/Prompter.h"

#include <QList>

#include <exception>
#include <functional>

class QObject;

namespace cafe {
class Clock;
}

namespace cafe::admin {

// The one place through which the counter's windows call the engine: the call runs on a worker thread while the
// calling thread's event loop keeps turning (repaints, timers), so no window freezes on a server that does not
// answer, and the waiting window shows that it waits (CallWaitDisplay). The counter stays as busy as during a call on its
// own thread: input from the window system stays queued until the call is done, and input or close requests
// sent to a window meanwhile are refused, so no second command can change the same window or database state.
// One worker serves every call, so its kept database connections are taken up again by the next call.
// What the waiting window shows: its command buttons go off at once, so that no second press starts a second
// write; after half a second it says that it waits, with the seconds, until the call is done.
class CallWaitDisplay {
public:
    virtual ~CallWaitDisplay() = default;
    virtual void begin() = 0;
    virtual void waited(int seconds) = 0;
    virtual void end() = 0;
};

class BackgroundCall {
public:
    // Where the windows show a call that waits; null: nowhere (no windows, tests of the logic). Its words are
    // paced by `clock` (null: the current clock).
    static void setWaitDisplay(CallWaitDisplay* display, Clock* clock = nullptr);
    // The first word of a wait, and the pause between two words after it.
    static constexpr int firstWaitWordMs = 500;
    static constexpr int waitWordMs = 1000;

    // Runs work to its end and rethrows what it threw. Where no event loop of the program's main thread waits
    // (no application, another thread) it runs right here.
    static void run(const std::function<void()>& work);
    // Starts work on the worker and returns at once, holding back no input: for what the program does by itself
    // (a timer's read) while the staff type on. `then` gets what work threw (null when nothing) on the main
    // thread, not while a call waits (see whenIdle), and not once `context` is gone. Where no event loop of
    // the program's main thread can take the answer, both run right here.
    static void start(QObject* context, std::function<void()> work, std::function<void(std::exception_ptr)> then);
    // Runs what a timer does at once, or once no call waits any more: a message box shown while a call waits
    // would take no answer, since the input stays held until the call is done. A null context ties the step
    // to nothing.
    static void whenIdle(QObject* context, std::function<void()> step);
    // Whether the main thread is waiting for a call now.
    static bool isRunning();
};

// A prompter for work on the worker: its messages are kept and shown on the window's thread by tellNow(), at the
// latest when it goes. It asks no question: work that must ask stops to ask on the window's thread.
class TellsAfterCall final : public Prompter {
public:
    explicit TellsAfterCall(Prompter* shown) : m_shown(shown) {}
    ~TellsAfterCall() override { tellNow(); }
    TellsAfterCall(const TellsAfterCall&) = delete;
    TellsAfterCall& operator=(const TellsAfterCall&) = delete;

    void tellNow();

    Answer ask(const Question& question) override;
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askFolder(const QString&, const QString&) override { return {}; }
    std::optional<quint32> askColor(const QString&, quint32) override { return {}; }

private:
    Prompter* m_shown;
    QList<Question> m_kept;
};

} // namespace cafe::admin
