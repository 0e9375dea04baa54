#include "client/session/SessionSettings.h"

#include "common/Regional.h"
#include "common/SettingsStore.h"

#include <cmath>
#include <limits>

namespace cafe::client::sessionsettings {
namespace {

const QString app = QStringLiteral("ZorvaneClient");

QString read(const char* section, const char* key, const char* fallback)
{
    return SettingsStore::readSetting(app, QString::fromLatin1(section), QString::fromLatin1(key),
        QString::fromLatin1(fallback));
}

qint32 toLong(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double rounded = Regional::roundHalfEven(value, 0);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(rounded);
}

bool toBool(const QString& text)
{
    bool ok = false;
    const bool value = Regional::parseBool(text.trimmed(), &ok);
    return ok && value;
}

} // namespace

QString dataBaseName() { return read("General", "DataBaseName", ""); }
qint32 useSQLServer() { return toLong(read("General", "UseSQLServer", "0")); }
bool useZorvaneAsTelClient() { return toBool(read("General", "UseZorvaneAsTelClient", "True")); }
bool ipCallEnable() { return toBool(read("General", "IPCallEnable", "False")); }
QString browserWindowName() { return read("General", "BrowserWindowName", ""); }

qint32 security(const QString& key)
{
    return toLong(SettingsStore::readSetting(app, QStringLiteral("Security"), key, QStringLiteral("0")));
}

} // namespace cafe::client::sessionsettings
