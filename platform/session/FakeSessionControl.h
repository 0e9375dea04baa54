/*
 * Test doubles for session control and clock setting: requests go into a list and touch nothing on
 * the machine. The outcomes are set beforehand through public fields that the test writes.
 */
#pragma once

#include "platform/session/SessionControl.h"

#include <QList>
#include <QStringList>

namespace cafe {

// Records the calls; refuse makes each call fail with that text.
class FakeSessionControl final : public SessionControl {
public:
    bool logOff(QString* error = nullptr) override { return record(QStringLiteral("logOff"), error); }
    bool reboot(QString* error = nullptr) override { return record(QStringLiteral("reboot"), error); }
    bool powerOff(QString* error = nullptr) override { return record(QStringLiteral("powerOff"), error); }
    bool mayReboot() override { return allowed; }
    bool mayPowerOff() override { return allowed; }

    // Answers both may-questions but does not hold back reboot or powerOff; those fail only
    // through refuse.
    bool allowed = true;

    QStringList calls;
    QString refuse;

private:
    bool record(const QString& call, QString* error)
    {
        // Recorded before the refusal is looked at, so a refused call is in the list too.
        calls.append(call);
        if (refuse.isEmpty())
            return true;
        if (error)
            *error = refuse;
        return false;
    }
};

class FakeSystemTimeSetter final : public SystemTimeSetter {
public:
    bool setTime(const QDateTime& time, QString* error = nullptr) override
    {
        times.append(time);
        if (refuse.isEmpty())
            return true;
        if (error)
            *error = refuse;
        return false;
    }

    QList<QDateTime> times;
    QString refuse;
};

} // namespace cafe
