/*
 * Holds the table of level numbers with their German descriptions and answers from it which levels
 * exist, what a number means and which levels may be handed on. The three functions read the same
 * table, so a row added there reaches them all, in table order.
 */
#include "admin/staff/SecurityLevels.h"

#include "platform/SecurityInterface.h"

namespace cafe::admin {

namespace {

struct Level {
    int level;
    const char* text;
};

constexpr Level levels[] = {{0, "Administrator Rechte. Totale Kontrolle."},
    {2, "Wie Administrator aber keinen Zugang zu Unternehmenskritischen Daten."},
    {4, "Totale Kontrolle über User. Aktionen anderer Mitarbeiter können nicht gelesen werden."},
    {8, "Lesen und Ändern von KundenDaten."},
    {16, "Nur Leserechte auf Kunden. Andere Mitarbeiter werden nicht angezeigt."},
    {32, "Keine Aktionen erlaubt. Zu Demozwecken anzulegender User."}};

} // namespace

QStringList securityLevels()
{
    return levelsGivableBy(0);
}

std::optional<QString> describeSecurityLevel(int level)
{
    for (const Level& l : levels)
        if (l.level == level)
            return QString::fromUtf8(l.text);
    return std::nullopt;
}

QStringList levelsGivableBy(int loggedLevel)
{
    // With own at 4 the list becomes 4, 8, 16, 32.
    const int own = effectiveSecurityLevel(loggedLevel);
    QStringList givable;
    for (const Level& l : levels)
        if (own == 0 || l.level >= own)
            givable << QString::number(l.level);
    return givable;
}

} // namespace cafe::admin
