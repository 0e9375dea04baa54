#pragma once

#include <QIcon>
#include <QString>

namespace cafe {

// Icons by their freedesktop names ("document-new", "system-lock-screen" ...) from the icon theme compiled into
// the programs, so that they look the same on every desktop; a name the theme lacks falls back to the desktop's.
QIcon cafeIcon(const QString& name);
// The icon of every window of this program.
void setProgramIcon(const QString& name);

} // namespace cafe
