/*
 * Turns each setting of the program into a typed value and back. Readers fetch text through
 * readText and convert it with the helpers below; writers format their value and pass it to
 * writeText, which also keeps the settings file private to its owner. The keys differ in how they
 * treat trouble: an unreadable value raises an error or becomes 0 or false, and a failed save
 * raises one of two numbers or is ignored. Nothing is cached here, so each read asks the settings
 * store again.
 */
#include "admin/core/AdminSettings.h"

#include "common/CafeData.h"
#include "common/Regional.h"
#include "common/SettingsStore.h"
#include "platform/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>

namespace cafe::admin {

namespace {

// What writeText does when a save fails: raise error 10, raise error 20, or return as if nothing
// had happened. Each writer below picks one for its key.
enum class OnFailure { Raise10, Raise20, Ignore };

// Picks the message from the number: 10 gets the "not set" text and any other number the "not
// saved" text. It does not return, which is why the readers that end in it need no return value
// after the call.
[[noreturn]] void raise(int number)
{
    throw EngineError(number, number == AdminSettings::ERR_SETTING_NOT_SET ? AdminSettings::notSetText()
                                                                         : AdminSettings::notSavedText());
}

QString readText(const char* section, const char* key, const QString& defaultValue)
{
    return SettingsStore::readSetting(AdminSettings::applicationName(), QLatin1String(section),
        QLatin1String(key), defaultValue);
}

// Prepares the file's permissions, saves the text, tightens the permissions again and only then
// deals with a failed save, so the file is restricted even when this method goes on to raise.
void writeText(const char* section, const char* key, const QString& text, OnFailure onFailure)
{
    const QString app = AdminSettings::applicationName();
    // The file holds the database location and the accounts' default password: owner only, from its first
    // byte on (a save replaces the file and keeps the permissions of the one it replaces).
    const QString file = SettingsStore::fileOf(app);
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // mkpath also succeeds when the folder is already there. NewOnly makes open fail if another
    // process has created the file since the exists() test, so that file is not emptied. The new
    // file holds nothing until its permissions are set.
    if (!QFileInfo::exists(file) && QDir().mkpath(QFileInfo(file).absolutePath())) {
        QFile empty(file);
        if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            empty.setPermissions(ownerOnly);
    }
    const bool saved = SettingsStore::saveSetting(app, QLatin1String(section), QLatin1String(key), text);
    // Covers a file that existed before with wider permissions, which the step above leaves alone.
    if (QFileInfo(file).isFile())
        QFile::setPermissions(file, ownerOnly);
    if (saved || onFailure == OnFailure::Ignore)
        return;
    raise(onFailure == OnFailure::Raise10 ? AdminSettings::ERR_SETTING_NOT_SET : AdminSettings::ERR_SETTING_NOT_SAVED);
}

// A whole number as the regional conversion gives it: rounded half to even, within 32 bits.
std::optional<int> toWhole(const QString& text)
{
    // The result is nullopt for text that is no number, for infinities and for values beyond int.
    // "2.5" gives 2 and "3.5" gives 4.
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = Regional::roundHalfEven(value, 0);
    // The range is tested while the value is still a double, because converting a double that does
    // not fit into int is undefined behaviour.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(rounded);
}

// A number cut to the next lower whole number.
std::optional<int> toWholeDown(const QString& text)
{
    bool ok = false;
    // floor goes down for negative numbers too: "7.9" gives 7 and "-2.1" gives -3. It may run on a
    // failed parse, as the test of ok below then drops the result.
    const double value = std::floor(Regional::parseNumber(text.trimmed(), &ok));
    if (!ok || !std::isfinite(value) || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// Keeps the fraction, unlike the two whole-number conversions above; infinities and NaN count as
// unreadable.
std::optional<double> toDouble(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> toBool(const QString& text)
{
    bool ok = false;
    const bool value = Regional::parseBool(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The default is handed over as text and takes the same way through toWhole as a stored value. A
// stored text that cannot be converted raises error 10 instead of falling back to the default.
int readWhole(const char* section, const char* key, int defaultValue)
{
    if (const auto v = toWhole(readText(section, key, Regional::integerText(defaultValue))))
        return *v;
    raise(AdminSettings::ERR_SETTING_NOT_SET);
}

// The lenient counterpart of readWhole: unreadable text gives 0, not defaultValue, which stands in
// only when the store has no value for the key.
int readWholeOrZero(const char* section, const char* key, int defaultValue)
{
    return toWhole(readText(section, key, Regional::integerText(defaultValue))).value_or(0);
}

bool readTruth(const char* section, const char* key, bool defaultValue)
{
    if (const auto v = toBool(readText(section, key, Regional::boolText(defaultValue))))
        return *v;
    raise(AdminSettings::ERR_SETTING_NOT_SET);
}

// Unreadable text counts as false, even for a key whose default would be true; readTruth raises in
// that case.
bool readTruthOrFalse(const char* section, const char* key, bool defaultValue)
{
    return toBool(readText(section, key, Regional::boolText(defaultValue))).value_or(false);
}

QString readMandatory(const char* section, const char* key)
{
    // With an empty default a missing key and an empty value look alike, and both are refused.
    const QString value = readText(section, key, QString());
    if (value.isEmpty())
        raise(AdminSettings::ERR_SETTING_NOT_SET);
    return value;
}

} // namespace

QString AdminSettings::readDataBaseName() { return readMandatory("DataBase", "DataBaseName"); }
void AdminSettings::writeDataBaseName(const QString& value)
{
    writeText("DataBase", "DataBaseName", value, OnFailure::Raise20);
}

QString AdminSettings::readServerName() { return readMandatory("RemoteServer", "ServerName"); }
void AdminSettings::writeServerName(const QString& value)
{
    writeText("RemoteServer", "ServerName", value, OnFailure::Raise20);
}

// In milliseconds: the settings form multiplies the typed seconds by 1000 before it calls the
// writer. The default of 60000 is one minute.
int AdminSettings::readTimerInterval() { return readWhole("Orders", "TimerInterval", 60000); }
void AdminSettings::writeTimerInterval(int value)
{
    writeText("Orders", "TimerInterval", Regional::integerText(value), OnFailure::Raise20);
}

bool AdminSettings::readBeepOnNewOrder() { return readTruth("Orders", "BeepOnNewOrder", true); }
void AdminSettings::writeBeepOnNewOrder(bool value)
{
    writeText("Orders", "BeepOnNewOrder", Regional::boolText(value), OnFailure::Raise20);
}

// Returns the text unconverted. The default is in &H...& notation while AppConfig saves a plain
// decimal number, so whoever interprets the value has to accept both forms.
QString AdminSettings::readBACKCOLOR() { return readText("Appearence", "BACKCOLOR", QStringLiteral("&H00000000&")); }
void AdminSettings::writeBACKCOLOR(const QString& value)
{
    writeText("Appearence", "BACKCOLOR", value, OnFailure::Raise20);
}

QString AdminSettings::readOpenWorkTime() { return readText("General", "OpenWorkTime", QString()); }
void AdminSettings::writeOpenWorkTime(const QString& value)
{
    writeText("General", "OpenWorkTime", value, OnFailure::Ignore);
}

QString AdminSettings::readDefaultPassword() { return readText("Accounts", "DefaultPassword", QStringLiteral("Eintritt")); }
void AdminSettings::writeDefaultPassword(const QString& value)
{
    writeText("Accounts", "DefaultPassword", value, OnFailure::Raise20);
}

QString AdminSettings::readTouristAccountSeed() { return readText("Accounts", "TouristAccountSeed", QStringLiteral("Tourist")); }
void AdminSettings::writeTouristAccountSeed(const QString& value)
{
    writeText("Accounts", "TouristAccountSeed", value, OnFailure::Raise20);
}

QString AdminSettings::readRandomAccountSeed() { return readText("Accounts", "RandomAccountSeed", QStringLiteral("Guest")); }
void AdminSettings::writeRandomAccountSeed(const QString& value)
{
    writeText("Accounts", "RandomAccountSeed", value, OnFailure::Raise20);
}

bool AdminSettings::readUseUserFirstLastname() { return readTruth("Accounts", "UseUserFirstLastname", true); }
void AdminSettings::writeUseUserFirstLastname(bool value)
{
    writeText("Accounts", "UseUserFirstLastname", Regional::boolText(value), OnFailure::Raise20);
}

QString AdminSettings::readAccountSeparator() { return readText("Accounts", "AccountSeparator", QStringLiteral(".")); }
void AdminSettings::writeAccountSeparator(const QString& value)
{
    writeText("Accounts", "AccountSeparator", value, OnFailure::Raise20);
}

bool AdminSettings::readAlwaysNewAccount() { return readTruth("Accounts", "AlwaysNewAccount", true); }
void AdminSettings::writeAlwaysNewAccount(bool value)
{
    writeText("Accounts", "AlwaysNewAccount", Regional::boolText(value), OnFailure::Raise10);
}

double AdminSettings::readMinimumTimeAmount()
{
    if (const auto v = toDouble(readText("Accounts", "MinimumTimeAmount", Regional::numberText(30))))
        return *v;
    raise(ERR_SETTING_NOT_SET);
}
void AdminSettings::writeMinimumTimeAmount(double value)
{
    writeText("Accounts", "MinimumTimeAmount", Regional::numberText(value), OnFailure::Raise10);
}

bool AdminSettings::readActivate8ChrRandomTouristUserName()
{
    return readTruthOrFalse("Accounts", "Activate8ChrRandomTouristUserName", false);
}
void AdminSettings::writeActivate8ChrRandomTouristUserName(bool value)
{
    writeText("Accounts", "Activate8ChrRandomTouristUserName", Regional::boolText(value), OnFailure::Ignore);
}

// A number used as a flag: the settings form writes 1 or 0 and treats any value other than 0 as
// switched on.
int AdminSettings::readTouristAccountAlwaysFlatRate() { return readWholeOrZero("Accounts", "TouristAccountAlwaysFlatRate", 0); }
void AdminSettings::writeTouristAccountAlwaysFlatRate(int value)
{
    writeText("Accounts", "TouristAccountAlwaysFlatRate", Regional::integerText(value), OnFailure::Ignore);
}

bool AdminSettings::readTouristLowerCase() { return readTruthOrFalse("Accounts", "TouristLowerCase", false); }
void AdminSettings::writeTouristLowerCase(bool value)
{
    writeText("Accounts", "TouristLowerCase", Regional::boolText(value), OnFailure::Ignore);
}

// Milliseconds as well, with 0 as the default, which the settings form shows as 0 seconds.
int AdminSettings::readUpdateLoadInterval() { return readWhole("Utilities", "UpdateLoadInterval", 0); }
void AdminSettings::writeUpdateLoadInterval(int value)
{
    writeText("Utilities", "UpdateLoadInterval", Regional::integerText(value), OnFailure::Raise10);
}

bool AdminSettings::readBalanceDelete() { return readTruth("Utilities", "BalanceDelete", false); }
void AdminSettings::writeBalanceDelete(bool value)
{
    writeText("Utilities", "BalanceDelete", Regional::boolText(value), OnFailure::Raise20);
}

int AdminSettings::readWarnForLowStockItem() { return readWhole("WareHouse", "WarnForLowStockItem", 10); }
// readWarnForLowStockItem returns 10 both for a missing key and for a stored 10. Asking with an
// empty default tells the two apart.
bool AdminSettings::isWarnForLowStockItemSet() { return !readText("WareHouse", "WarnForLowStockItem", {}).isEmpty(); }
void AdminSettings::writeWarnForLowStockItem(int value)
{
    writeText("WareHouse", "WarnForLowStockItem", Regional::integerText(value), OnFailure::Raise10);
}

int AdminSettings::readTouristAccountExpiryDays()
{
    // Cut down rather than rounded, so a stored "7.9" means 7 days. Unreadable text gives 0, not
    // the default of 30.
    return toWholeDown(readText("General", "TouristAccountExpiryDays", Regional::integerText(30))).value_or(0);
}
void AdminSettings::writeTouristAccountExpiryDays(const QVariant& value)
{
    // The value comes as a QVariant and is stored as the text valueText makes of it, without a
    // check here. The settings form checks its box before it calls this.
    writeText("General", "TouristAccountExpiryDays", Regional::valueText(value), OnFailure::Ignore);
}

int AdminSettings::readRandomPWDLength()
{
    // Follows the same rules as the expiry days: the fraction is cut off and unreadable text gives
    // 0. The minimum of 4 is enforced by the settings form, not here, so a smaller stored number
    // is returned as it stands.
    return toWholeDown(readText("General", "RandomPWDLength", Regional::integerText(6))).value_or(0);
}
void AdminSettings::writeRandomPWDLength(const QVariant& value)
{
    writeText("General", "RandomPWDLength", Regional::valueText(value), OnFailure::Ignore);
}

QString AdminSettings::readTouristInfoHeader() { return readText("General", "TouristInfoHeader", QString()); }
void AdminSettings::writeTouristInfoHeader(const QString& value)
{
    writeText("General", "TouristInfoHeader", value, OnFailure::Ignore);
}

QString AdminSettings::readTouristInfoFooter() { return readText("General", "TouristInfoFooter", QString()); }
void AdminSettings::writeTouristInfoFooter(const QString& value)
{
    writeText("General", "TouristInfoFooter", value, OnFailure::Ignore);
}

QString AdminSettings::readTicketPrinter() { return readText("General", "TicketPrinter", QString()); }
void AdminSettings::writeTicketPrinter(const QString& value)
{
    writeText("General", "TicketPrinter", value, OnFailure::Ignore);
}

QString AdminSettings::readDefaultPaymentMode() { return readText("General", "DefaultPaymentMode", QStringLiteral("Account")); }
void AdminSettings::writeDefaultPaymentMode(const QString& value)
{
    writeText("General", "DefaultPaymentMode", value, OnFailure::Ignore);
}

QString AdminSettings::cafeDataFolder()
{
    // The qualified name is needed: a plain cafeDataFolder() would find this member first and call
    // itself without end.
    return cafe::cafeDataFolder();
}

QStringList AdminSettings::readReportProgramFolders()
{
    const QString folders =
        readText("Reports", "ReportProgramFolders", QDir(cafeDataFolder()).filePath(QStringLiteral("reports")));
    // Blank parts are dropped and the rest trimmed with their order kept: "/a; ;/b " gives "/a"
    // and "/b". A stored value of blanks and semicolons alone gives an empty list, not the default
    // folder.
    QStringList list;
    for (const QString& folder : folders.split(QLatin1Char(';')))
        if (!folder.trimmed().isEmpty())
            list << folder.trimmed();
    return list;
}

// The default of 50 applies to a missing key; a stored text that is no number gives 0.
int AdminSettings::readLastPayments() { return readWholeOrZero("Payments", "LastPayments", 50); }
void AdminSettings::writeLastPayments(int value)
{
    writeText("Payments", "LastPayments", Regional::integerText(value), OnFailure::Ignore);
}

} // namespace cafe::admin
