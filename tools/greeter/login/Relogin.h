#pragma once

#include <functional>
#include <string>

struct _LightDMGreeter;

namespace cafe::greeter {

// LightDM's greeter protocol, for the one thing the workstation's greeter asks of the daemon: log the automatic
// login's user in again at once, into the automatic login's session, so that the display manager's session comes
// back without a restart. It answers no prompt: what needs a password is not for this greeter to give.
class Relogin {
public:
    // `said` takes what happened, for the greeter's log.
    explicit Relogin(std::function<void(const std::string&)> said);
    ~Relogin();
    Relogin(const Relogin&) = delete;
    Relogin& operator=(const Relogin&) = delete;

    // Connects to the daemon and, once connected, asks for the automatic login; everything after runs on the glib
    // main loop (Qt's on Linux).
    void start();

private:
    static void connected(void* source, void* result, void* self);
    static void completed(_LightDMGreeter* greeter, void* self);
    static void prompted(_LightDMGreeter* greeter, const char* text, int type, void* self);
    static void started(void* source, void* result, void* self);

    _LightDMGreeter* m_greeter;
    std::function<void(const std::string&)> m_said;
};

} // namespace cafe::greeter
