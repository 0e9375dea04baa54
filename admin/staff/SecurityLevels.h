#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cafe::admin {

// The six security levels of the employees: a lower number means more rights.
QStringList securityLevels();
// The text that describes a level; nothing for a number that is no level.
std::optional<QString> describeSecurityLevel(int level);
// The levels an employee of `loggedLevel` may give: his own and every higher number (level 0 all six).
QStringList levelsGivableBy(int loggedLevel);

} // namespace cafe::admin
