/*
 * Lays one black top-level widget over each screen, both those present at construction and those
 * added later, and keeps it in step with the screen's geometry until the screen goes.
 */
#include "tools/greeter/window/BlankScreens.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace cafe::greeter {

BlankScreens::BlankScreens()
{
    const auto screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        cover(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &BlankScreens::cover);
}

BlankScreens::~BlankScreens()
{
    // The covers have no parent, so the list is what owns them.
    qDeleteAll(m_covers);
}

void BlankScreens::cover(QScreen* screen)
{
    auto* cover = new QWidget(nullptr,
        Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput);
    cover->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette black = cover->palette();
    black.setColor(QPalette::Window, Qt::black);
    cover->setPalette(black);
    cover->setAutoFillBackground(true);
    cover->setGeometry(screen->geometry());
    // A monitor's size changes with its mode, and a removed one takes its cover along.
    connect(screen, &QScreen::geometryChanged, cover, [cover](const QRect& area) { cover->setGeometry(area); });
    // With the cover as context, deleting it drops the connection, so the lambda never runs on a
    // deleted cover.
    connect(screen, &QObject::destroyed, cover, [this, cover] {
        m_covers.removeOne(cover);
        cover->deleteLater();
    });
    m_covers.append(cover);
    cover->show();
}

} // namespace cafe::greeter
