#include "ui/CafeIcons.h"

#include <QApplication>

// The resource lives in a static library: it is brought in by name.
static void initCafeIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace cafe {

namespace {

void useCafeTheme()
{
    static const bool done = [] {
        initCafeIcons();
        QStringList paths = QIcon::themeSearchPaths();
        paths.prepend(QStringLiteral(":/icons"));
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("cafe"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QIcon cafeIcon(const QString& name)
{
    useCafeTheme();
    return QIcon::fromTheme(name);
}

void setProgramIcon(const QString& name)
{
    QApplication::setWindowIcon(cafeIcon(name));
}

} // namespace cafe
