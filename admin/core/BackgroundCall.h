#pragma once

#include <exception>
#include <functional>

class QObject;

namespace cafe::admin {

// Runs a long engine call on a worker thread while the calling thread's event loop keeps turning (repaints,
// timers), so a window never freezes on a read of many rows. The counter stays as busy as during a call on its
// own thread: input from the window system stays queued until the call is done, and input or close requests
// sent to a window meanwhile are refused, so no second command can change the same window or database state.
// One worker serves every call, so its kept database connections are taken up again by the next call.
class BackgroundCall {
public:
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

} // namespace cafe::admin
