/*
 * Asks systemd's logind and timedated over D-Bus to end the session, restart, power off or set the
 * clock. Each request takes the system bus, makes a blocking call and turns a missing bus or an
 * error reply into false with the error's text. The two permission questions have no text to give,
 * so there a failure simply counts as no. No state is kept between calls, so they need no order.
 */
#include "platform/session/LogindSessionControl.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace cafe {

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");

// Returns false in every case, so that a caller can set the text and leave in one statement; with
// a null error the text is dropped.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool managerCall(const QString& method, QString* error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return fail(error, QStringLiteral("No system bus: %1").arg(bus.lastError().message()));
    QDBusInterface manager(Login1, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    const QDBusReply<void> reply = manager.call(method, false); // non-interactive
    if (!reply.isValid())
        return fail(error, reply.error().message());
    return true;
}

bool managerAnswersYes(const QString& method)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface manager(Login1, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    const QDBusReply<QString> reply = manager.call(method);
    // logind can also answer "no", "na" or "challenge"; these count as not allowed, as does an
    // error reply.
    return reply.isValid() && reply.value() == QLatin1String("yes");
}

} // namespace

bool LogindSessionControl::mayReboot()
{
    return managerAnswersYes(QStringLiteral("CanReboot"));
}

bool LogindSessionControl::mayPowerOff()
{
    return managerAnswersYes(QStringLiteral("CanPowerOff"));
}

bool LogindSessionControl::logOff(QString* error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return fail(error, QStringLiteral("No system bus: %1").arg(bus.lastError().message()));
    QDBusInterface manager(Login1, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    // The cast matters: the method takes an unsigned 32-bit id, and Qt would send the 64-bit pid
    // as a different D-Bus type. The reply is the object path of the session this process belongs
    // to, which the second call then terminates.
    const QDBusReply<QDBusObjectPath> session =
        manager.call(QStringLiteral("GetSessionByPID"), static_cast<uint>(QCoreApplication::applicationPid()));
    if (!session.isValid())
        return fail(error, session.error().message());
    QDBusInterface own(Login1, session.value().path(), QStringLiteral("org.freedesktop.login1.Session"), bus);
    const QDBusReply<void> reply = own.call(QStringLiteral("Terminate"));
    if (!reply.isValid())
        return fail(error, reply.error().message());
    return true;
}

bool LogindSessionControl::reboot(QString* error)
{
    return managerCall(QStringLiteral("Reboot"), error);
}

bool LogindSessionControl::powerOff(QString* error)
{
    return managerCall(QStringLiteral("PowerOff"), error);
}

bool TimedatedTimeSetter::setTime(const QDateTime& time, QString* error)
{
    if (!time.isValid())
        return fail(error, QStringLiteral("Invalid time"));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return fail(error, QStringLiteral("No system bus: %1").arg(bus.lastError().message()));
    QDBusInterface timedate(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                            QStringLiteral("org.freedesktop.timedate1"), bus);
    // SetTime takes microseconds as a signed 64-bit number: one second after the epoch is 1000 ms
    // and goes out as 1000000.
    const qint64 usec = time.toMSecsSinceEpoch() * 1000;
    // Absolute time, non-interactive.
    const QDBusReply<void> reply = timedate.call(QStringLiteral("SetTime"), usec, false, false);
    if (!reply.isValid())
        return fail(error, reply.error().message());
    return true;
}

} // namespace cafe
