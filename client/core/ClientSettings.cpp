/*
 * Each setting is a getter and setter pair that the three macros near the end expand into calls of
 * the typed helpers above. Every value travels as text: the Long and Boolean readers turn their
 * default into text, let readText fetch the stored text or that default, and convert the outcome
 * with settingToLong or settingToBool. The writers go the other way and end in saveText. The one
 * piece of state held here is the data folder override, which clientDataFolder consults on each
 * call.
 */
#include "client/core/ClientSettings.h"

#include "common/Regional.h"
#include "common/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace cafe::client {

namespace {

QString& dataFolderOverride()
{
    static QString folder;
    return folder;
}

const QString General = QStringLiteral("General");
const QString Security = QStringLiteral("Security");

QString readText(const QString& section, const char* key, const QString& defaultValue)
{
    return SettingsStore::readSetting(QString::fromLatin1(ClientApplication), section, QString::fromLatin1(key),
                                      defaultValue);
}

void saveText(const QString& section, const char* key, const QString& text)
{
    // A failed save keeps the old value and is not reported.
    SettingsStore::saveSetting(QString::fromLatin1(ClientApplication), section, QString::fromLatin1(key), text);
}

qint32 readLong(const QString& section, const char* key, qint32 defaultValue)
{
    // The default takes the same road as a stored value, so it must survive the trip through text:
    // 5 is written out as digits and parsed back to 5.
    return settingToLong(readText(section, key, Regional::integerText(defaultValue)));
}

void saveLong(const QString& section, const char* key, qint32 value)
{
    // Decimal digits without regional grouping, as the store's encoding asks.
    saveText(section, key, QString::number(value));
}

bool readBool(const QString& section, const char* key, bool defaultValue)
{
    return settingToBool(readText(section, key, Regional::boolText(defaultValue)));
}

void saveBool(const QString& section, const char* key, bool value)
{
    // These words are fixed rather than taken from Regional, and settingToLong knows "True" as
    // well, so a Boolean key read as a Long gives -1.
    saveText(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

qint32 settingToLong(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Basic's number conversion takes the truth words too: True is -1.
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1;
    bool ok = false;
    const double number = Regional::parseNumber(trimmed, &ok);
    // NaN has to be stopped here: both range comparisons below are false for it, so it would reach
    // the cast, which is undefined for such a value.
    if (!ok || !std::isfinite(number))
        return 0;
    // Rounding comes before the range check because it can cross the limit: 2147483647.4 becomes
    // 2147483647 and is kept, while 2147483647.5 goes to the even 2147483648 and reads 0.
    const double rounded = Regional::roundHalfEven(number, 0);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(rounded);
}

bool settingToBool(const QString& text)
{
    bool ok = false;
    const bool value = Regional::parseBool(text.trimmed(), &ok);
    return ok && value;
}

QString clientProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString clientDataFolder()
{
    if (!dataFolderOverride().isEmpty())
        return dataFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ZorvaneClient");
}

void setClientDataFolder(const QString& folder)
{
    dataFolderOverride() = folder;
}

// #Key turns the macro argument into the stored key, so renaming an entry also changes where its
// value is looked up, and values saved under the old name are no longer found. Default is pasted
// into the getter and evaluated at each call.
#define CAFE_TEXT_SETTING(Key, Section, Default)                                                                  \
    QString get##Key##Setting() { return readText(Section, #Key, Default); }                                    \
    void set##Key##Setting(const QString& value) { saveText(Section, #Key, value); }
#define CAFE_LONG_SETTING(Key, Section, Default)                                                                  \
    qint32 get##Key##Setting() { return readLong(Section, #Key, Default); }                                     \
    void set##Key##Setting(qint32 value) { saveLong(Section, #Key, value); }
#define CAFE_BOOL_SETTING(Key, Section, Default)                                                                  \
    bool get##Key##Setting() { return readBool(Section, #Key, Default); }                                       \
    void set##Key##Setting(bool value) { saveBool(Section, #Key, value); }

// Each row needs its two declarations in the header. The default log file name calls
// clientDataFolder when it is read, so it follows a later setClientDataFolder.
CAFE_TEXT_SETTING(DataBaseName, General, QString())
CAFE_LONG_SETTING(UseSQLServer, General, 0)
CAFE_TEXT_SETTING(AdminUserName, General, QStringLiteral("Kellermeister"))
CAFE_TEXT_SETTING(AdminPassword, General, QString())
CAFE_BOOL_SETTING(LoginCenterScreen, General, true)
CAFE_BOOL_SETTING(IPCallEnable, General, false)
CAFE_BOOL_SETTING(UseZorvaneAsTelClient, General, true)
CAFE_TEXT_SETTING(TelephonyProvider, General, QString())
CAFE_LONG_SETTING(TelephonyServerDelay, General, 5)
CAFE_TEXT_SETTING(IPCallFile, General, QString())
CAFE_BOOL_SETTING(IPCallLog, General, true)
CAFE_TEXT_SETTING(IPCallLogFileName, General, clientDataFolder() + QStringLiteral("/IPCalls.log"))
CAFE_TEXT_SETTING(BrowserWindowName, General, QString())
CAFE_BOOL_SETTING(BrowserCloseOnIdle, General, false)
CAFE_LONG_SETTING(BrowserCloseIdleTime, General, 5)

CAFE_LONG_SETTING(NoLogoff, Security, 0)
CAFE_LONG_SETTING(NoShutDown, Security, 0)
CAFE_LONG_SETTING(NoLockComputer, Security, 0)
CAFE_LONG_SETTING(NoTaskManager, Security, 0)
CAFE_LONG_SETTING(NoChangePassword, Security, 0)

} // namespace cafe::client
