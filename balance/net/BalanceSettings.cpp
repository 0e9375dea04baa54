/*
 * Turns the texts of the ini file into typed settings and derives from them the next balance time
 * and the lines sent to peers. The small readers pass each default on as text, so defaults and
 * file values are converted in the same way. Numbers and flags that do not convert leave the
 * target as it was, which makes the caller's earlier values the fallback. loadBalanceSettings()
 * then corrects the schedule, and its warnings go back to the caller.
 */
#include "balance/net/BalanceSettings.h"

#include "balance/core/IniReader.h"
#include "common/Regional.h"

#include <QCoreApplication>
#include <QVariant>

namespace cafe::balance {
namespace {

// Accepts true and false in any case, or a number, where anything but 0 is true: "2" gives true
// and "0" false. Other text, also an empty one or "true" with a blank after it, gives false with
// `ok` false.
bool toBool(const QString& text, bool& ok)
{
    ok = true;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const double number = text.toDouble(&ok);
    return ok && number != 0;
}

void readText(const QString& ini, const char* section, const char* key, const char* def, QString& into)
{
    into = readIniText(ini, QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(def));
}

// toInt() takes whole numbers only, so "15.5" or "abc" leaves `into` unchanged.
void readInt(const QString& ini, const char* section, const char* key, const char* def, int& into)
{
    bool ok = false;
    const int value = readIniText(ini, QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(def))
                          .toInt(&ok);
    if (ok)
        into = value;
}

void readBool(const QString& ini, const char* section, const char* key, const char* def, bool& into)
{
    bool ok = false;
    const bool value = toBool(
        readIniText(ini, QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(def)), ok);
    if (ok)
        into = value;
}

} // namespace

LoadedSettings loadBalanceSettings(const QString& iniFile, BalanceSettings& s)
{
    LoadedSettings loaded;
    readText(iniFile, "Settings", "ProductionDatabase", "", s.productionDatabase);
    readInt(iniFile, "Settings", "ScheduleMinutes", "15", s.scheduleMinutes);
    readInt(iniFile, "Settings", "OperationTimeout", "60", s.operationTimeout);
    readBool(iniFile, "Settings", "LogQueries", "False", s.logQueries);
    readBool(iniFile, "Settings", "LogErrors", "True", s.logErrors);
    readBool(iniFile, "BalanceLogic", "ApplyBalanceLogic", "False", s.applyBalanceLogic);
    readText(iniFile, "BalanceLogic", "AlertToPC", "", s.alertToPC);
    readText(iniFile, "BalanceLogic", "AlertCommand", "", s.alertCommand);
    // This also catches a ScheduleMinutes that did not convert: in a fresh BalanceSettings the 0
    // stays and becomes 15 here.
    if (s.scheduleMinutes < 1) {
        loaded.warnings << QStringLiteral("ScheduleMinutes %1 is not usable; balancing every 15 Minute(s)")
                               .arg(s.scheduleMinutes);
        s.scheduleMinutes = 15;
    }
    // Not trimmed, as the other programs of the network read it.
    QVariant raw;
    readRegistryValue(iniFile, QStringLiteral("Settings"), QStringLiteral("ScheduleOnStart"), QStringLiteral("S"),
                      QStringLiteral("False"), raw);
    bool ok = false;
    // Text that does not convert counts as off, so the schedule starts only on a clear yes.
    loaded.scheduleOnStart = toBool(raw.toString(), ok) && ok;
    return loaded;
}

// Only the port can keep its previous value; the four texts are overwritten on each call.
void readFtpSettings(const QString& iniFile, ftp::FtpSettings& s)
{
    readText(iniFile, "FTP", "FTPRemoteHost", "", s.host);
    readText(iniFile, "FTP", "FTPUserName", "", s.userName);
    readText(iniFile, "FTP", "FTPPassword", "", s.password);
    readText(iniFile, "FTP", "FTPProxy", "", s.proxy);
    readInt(iniFile, "FTP", "FTPRemotePort", "21", s.port);
}

// Steps on minute by minute and keeps the seconds: with 15, 10:07:30 gives 10:15:30, and 10:15
// gives 10:30 because the search starts one minute on. Slots count from the full hour, so with 25
// they are at 0, 25 and 50, and 10:50 is followed by 11:00. Above 59 only minute 0 fits. `now`
// must be valid; the loop then ends, as 0 is a multiple of every step.
QDateTime nextBalanceTime(const QDateTime& now, int scheduleMinutes)
{
    const int every = scheduleMinutes < 1 ? 15 : scheduleMinutes;
    for (int n = 1;; ++n) {
        const QDateTime candidate = now.addSecs(60LL * n);
        if (candidate.time().minute() % every == 0)
            return candidate;
    }
}

QString shortTime(const QDateTime& time) { return time.time().toString(QStringLiteral("HH:mm")); }

// The fallback keeps the first line of peerSettingsLines() from being empty.
QString appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("4.0.0") : version;
}

// A time-out of 60 and a schedule of 15 give "to= 60 [s]" and "tb= 15 [min.]" as the last two
// lines.
QStringList peerSettingsLines(const BalanceSettings& settings, const QDateTime& now)
{
    return {appVersion(), Regional::dateAndTimeText(now), QStringLiteral("to= %1 [s]").arg(settings.operationTimeout),
            QStringLiteral("tb= %1 [min.]").arg(settings.scheduleMinutes)};
}

} // namespace cafe::balance
