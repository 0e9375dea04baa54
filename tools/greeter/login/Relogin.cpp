/*
 * Runs LightDM's login as a chain of callbacks: start() asks for the connection, connected() for
 * the automatic login, completed() for the session, and started() reports how that went. The
 * object itself travels along as user data, so it must live as long as answers can arrive. A
 * failure is told to m_said and ends the chain without a retry.
 */
#include "tools/greeter/login/Relogin.h"

#include <lightdm.h>

namespace cafe::greeter {

namespace {

std::string reasonOf(GError* error)
{
    // The message is copied before the error is freed. Only the local pointer is cleared, so a
    // caller must not use its own afterwards.
    const std::string reason = error ? error->message : "no reason given";
    g_clear_error(&error);
    return reason;
}

} // namespace

Relogin::Relogin(std::function<void(const std::string&)> said)
    : m_greeter(lightdm_greeter_new()), m_said(std::move(said))
{
    g_signal_connect(m_greeter, LIGHTDM_GREETER_SIGNAL_AUTHENTICATION_COMPLETE, G_CALLBACK(&Relogin::completed), this);
    g_signal_connect(m_greeter, LIGHTDM_GREETER_SIGNAL_SHOW_PROMPT, G_CALLBACK(&Relogin::prompted), this);
}

Relogin::~Relogin()
{
    // Another reference could keep the greeter alive after the unref, and its signals would then
    // call into a destroyed object.
    g_signal_handlers_disconnect_by_data(m_greeter, this);
    g_object_unref(m_greeter);
}

void Relogin::start()
{
    lightdm_greeter_connect_to_daemon(m_greeter, nullptr, reinterpret_cast<GAsyncReadyCallback>(&Relogin::connected),
        this);
}

void Relogin::connected(void*, void* result, void* self)
{
    auto* me = static_cast<Relogin*>(self);
    GError* error = nullptr;
    if (!lightdm_greeter_connect_to_daemon_finish(me->m_greeter, static_cast<GAsyncResult*>(result), &error)) {
        me->m_said("no display manager to speak to: " + reasonOf(error));
        return;
    }
    const char* user = lightdm_greeter_get_autologin_user_hint(me->m_greeter);
    // True means only that the request went out; the verdict arrives in completed().
    if (!lightdm_greeter_authenticate_autologin(me->m_greeter, &error)) {
        me->m_said("the display manager logs nobody in automatically: " + reasonOf(error));
        return;
    }
    // The hint may be null, from which no std::string can be built.
    me->m_said(std::string("logging ") + (user ? user : "(no user)") + " in again");
}

void Relogin::prompted(_LightDMGreeter* greeter, const char*, int, void* self)
{
    static_cast<Relogin*>(self)->m_said("the display manager asks for a password: nobody is logged in from here");
    lightdm_greeter_cancel_authentication(greeter, nullptr);
}

void Relogin::completed(_LightDMGreeter* greeter, void* self)
{
    auto* me = static_cast<Relogin*>(self);
    // The signal reports the end of authentication, not its success.
    if (!lightdm_greeter_get_is_authenticated(greeter)) {
        me->m_said("the display manager refused the automatic login");
        return;
    }
    // The automatic login's session, or the display manager's default when it names none.
    lightdm_greeter_start_session(greeter, lightdm_greeter_get_autologin_session_hint(greeter), nullptr,
        reinterpret_cast<GAsyncReadyCallback>(&Relogin::started), me);
}

void Relogin::started(void*, void* result, void* self)
{
    auto* me = static_cast<Relogin*>(self);
    GError* error = nullptr;
    if (lightdm_greeter_start_session_finish(me->m_greeter, static_cast<GAsyncResult*>(result), &error))
        me->m_said("the session starts again");
    else
        me->m_said("the session did not start: " + reasonOf(error));
}

} // namespace cafe::greeter
