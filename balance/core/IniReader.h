#pragma once

#include <QString>
#include <QVariant>

namespace cafe::balance {

// Reads one value from an ini file (location is its path) or from the registry stand-in (location "HKCU",
// "HKLM" ... in any case). Type "S", "B" or "D" in any case. Value receives what was read, or Default.
// Status: 0 after an ini read, 0 or 2 (key or value missing) after a registry read, 99 on an unexpected failure.
// An ini text is cut to 254 characters; names are matched without regard to case.
int readRegistryValue(const QString& location, const QString& section, const QString& key, const QString& type,
                      const QVariant& defaultValue, QVariant& value);

// The text of a key as the program's callers read it: type "S", trimmed.
QString readIniText(const QString& iniFile, const QString& section, const QString& key, const QString& defaultText);

// The settings the data operations use (section Settings / BalanceLogic of KolmBalance.ini, read with the
// program's other settings).
struct BalanceOptions {
    bool logQueries = false;
    bool applyBalanceLogic = false;
    QString alertToPC;
    // The program that delivers an alert, started with (AlertToPC, message); empty: alerts are not delivered.
    QString alertCommand;
};

} // namespace cafe::balance
