#pragma once

#include <functional>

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
    // Whether the main thread is waiting for a call now.
    static bool isRunning();
};

} // namespace cafe::admin
