#pragma once

#include <QDateTime>
#include <QString>

namespace cafe {

// Ending the desktop session or the computer. Each call is non-interactive; false and a text when the system
// refused (no right to it, no session manager), never a throw.
class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual bool logOff(QString* error = nullptr) = 0;
    virtual bool reboot(QString* error = nullptr) = 0;
    virtual bool powerOff(QString* error = nullptr) = 0;
    // Whether the system would carry the call out without asking anyone (the shut-down privilege). Logging off
    // the own session is always allowed.
    virtual bool mayReboot() = 0;
    virtual bool mayPowerOff() = 0;
};

// Sets the computer's date and time. False when refused; the caller then goes on without it.
class SystemTimeSetter {
public:
    virtual ~SystemTimeSetter() = default;
    virtual bool setTime(const QDateTime& time, QString* error = nullptr) = 0;
};

} // namespace cafe
