#pragma once

#include "platform/ftp/FtpTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace cafe::balance {

// Sections Settings and BalanceLogic of KolmBalance.ini.
struct BalanceSettings {
    QString productionDatabase;
    int scheduleMinutes = 0;
    int operationTimeout = 0;
    bool logQueries = false;
    bool logErrors = false;
    bool applyBalanceLogic = false;
    QString alertToPC;
    QString alertCommand;
};

struct LoadedSettings {
    bool scheduleOnStart = false;
    QStringList warnings; // for the log
};

// Reads the ini file over `settings`: a value that does not convert keeps what was there. A ScheduleMinutes
// below 1 is taken as 15 with a warning, since the schedule divides by it.
LoadedSettings loadBalanceSettings(const QString& iniFile, BalanceSettings& settings);

// Section FTP, read afresh before every operation; a port that is not a number keeps the previous one.
void readFtpSettings(const QString& iniFile, ftp::FtpSettings& settings);

// The first moment after `now` (at least a minute on) whose minute is a multiple of scheduleMinutes.
QDateTime nextBalanceTime(const QDateTime& now, int scheduleMinutes);
// Hours and minutes, 24-hour form.
QString shortTime(const QDateTime& time);

// "1.0.226" style: major, minor and revision.
QString appVersion();
// The four lines a cafe sends its peers about itself: the version, the date and time in the system's short date
// and long time, the time-out and the schedule.
QStringList peerSettingsLines(const BalanceSettings& settings, const QDateTime& now);

} // namespace cafe::balance
