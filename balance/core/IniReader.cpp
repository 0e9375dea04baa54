/*
 * Reads single settings from an ini file or the registry store, chosen by the location text, and
 * turns exceptions into a status. The result starts as the default, which stays where nothing of
 * the fitting type is found. readIniText is the short form for ini texts and drops the status.
 */
#include "balance/core/IniReader.h"

#include "common/RegistryWriter.h"

#include <QByteArray>

namespace cafe::balance {

namespace {
constexpr int kIniTextLimit = 254;
constexpr int kStatusNotFound = 2;
constexpr int kStatusUnexpected = 99;
} // namespace

int readRegistryValue(const QString& location, const QString& section, const QString& key, const QString& type,
                      const QVariant& defaultValue, QVariant& value)
{
    value = defaultValue;
    try {
        const QString kind = type.toUpper();
        const RegistryRoot root = parseRootKey(location);
        if (root == RegistryRoot::IniFile || root == RegistryRoot::None) {
            // A missing file is still an ini location: it yields the default like a missing key.
            if (kind != QLatin1String("S"))
                return 0;
            const QVariant raw = ProfileFile::read(location, section, key);
            // The limit also cuts a default text that stands in for a missing key.
            value = (raw.isValid() ? raw.toString() : defaultValue.toString()).left(kIniTextLimit);
            return 0;
        }
        const QVariant raw = RegistryStore::value(root, section, key);
        if (!raw.isValid())
            return kStatusNotFound;
        if (kind == QLatin1String("S")) {
            // A value of another type leaves the default but still returns 0; status 2 is for a
            // missing value.
            if (raw.typeId() == QMetaType::QString)
                value = raw.toString();
        } else if (kind == QLatin1String("B")) {
            const QByteArray bytes = raw.typeId() == QMetaType::QByteArray ? raw.toByteArray() : QByteArray();
            // Takes up to two bytes, low byte first: 00 01 gives 256 and so true. Data that is
            // empty or not binary gives 0 and so false, not the default.
            quint16 number = 0;
            for (int i = 0; i < bytes.size() && i < 2; ++i)
                number |= quint16(quint8(bytes.at(i))) << (8 * i);
            value = number != 0;
        } else if (kind == QLatin1String("D")) {
            if (raw.typeId() == QMetaType::Int)
                value = raw.toInt();
        }
        return 0;
    } catch (...) {
        return kStatusUnexpected;
    }
}

QString readIniText(const QString& iniFile, const QString& section, const QString& key, const QString& defaultText)
{
    QVariant value;
    readRegistryValue(iniFile, section, key, QStringLiteral("S"), defaultText, value);
    // Trimmed after the cut, so leading blanks count toward the 254 characters.
    return value.toString().trimmed();
}

} // namespace cafe::balance
