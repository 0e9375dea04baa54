#pragma once

#include "platform/session/SessionControl.h"

namespace cafe {

// systemd-logind on the system bus: Terminate of the own session, Reboot and PowerOff of the manager. polkit
// decides whether the user may; a refusal comes back as false.
class LogindSessionControl final : public SessionControl {
public:
    bool logOff(QString* error = nullptr) override;
    bool reboot(QString* error = nullptr) override;
    bool powerOff(QString* error = nullptr) override;
    // CanReboot / CanPowerOff answer "yes": allowed without asking (a "challenge" would need a password).
    bool mayReboot() override;
    bool mayPowerOff() override;
};

// systemd-timedated's SetTime on the system bus, non-interactive.
class TimedatedTimeSetter final : public SystemTimeSetter {
public:
    bool setTime(const QDateTime& time, QString* error = nullptr) override;
};

} // namespace cafe
