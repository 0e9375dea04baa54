/*
 * Takes the icon names from the compiled-in 24x24 folder and checks that each one loads through
 * cafeIcon under its own name, has a 48x48 PNG beside it and renders at 24 by 24 pixels.
 */
#include "testsupport/UiApplication.h"
#include "ui/CafeIcons.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The toolbar's and the programs' icons come from the theme compiled in, on any desktop.
TEST(CafeIconsTest, EveryShippedIconComesFromTheCompiledThemeInBothSizes)
{
    cafe::test::uiApplication();
    QStringList names;
    for (QDirIterator it(QStringLiteral(":/icons/cafe/24x24")); it.hasNext();)
        names << QFileInfo(it.next()).completeBaseName();
    // With an empty folder the loop below would check nothing and pass, so a minimum count stops
    // the test first.
    ASSERT_GE(names.size(), 20);
    for (const QString& name : names) {
        const QIcon icon = cafe::cafeIcon(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_EQ(icon.name(), name);
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/icons/cafe/48x48/%1.png").arg(name))) << name.toStdString();
        EXPECT_EQ(icon.pixmap(24).size(), QSize(24, 24));
    }
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("cafe"));
    cafe::setProgramIcon(QStringLiteral("computer"));
    EXPECT_EQ(QApplication::windowIcon().name(), QStringLiteral("computer"));
}

} // namespace
