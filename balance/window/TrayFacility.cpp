/*
 * Puts one icon in the notification area, built on the first successful request and then reused,
 * and draws the coloured disc that serves as window, tray and list image. Removing the icon only
 * hides it, so a later add shows the same object again with fresh image, tip and menu.
 */
#include "balance/window/TrayFacility.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace cafe::balance {

SystemTray::SystemTray(QObject* parent) : TrayFacility(parent) {}

SystemTray::~SystemTray() { remove(); }

bool SystemTray::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool SystemTray::add(const QIcon& icon, const QString& tip, QMenu* menu)
{
    if (!isAvailable())
        return false;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A context click opens the menu, so it is not passed on as an activation.
            if (reason != QSystemTrayIcon::Context)
                Q_EMIT activated();
        });
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->setContextMenu(menu);
    m_icon->show();
    return m_icon->isVisible();
}

void SystemTray::remove()
{
    if (m_icon) {
        // The menu belongs to the caller and may go first, so the icon lets go of it.
        m_icon->setContextMenu(nullptr);
        m_icon->hide();
    }
}

void SystemTray::setInfo(const QIcon& icon, const QString& tip)
{
    if (m_icon && m_icon->isVisible()) {
        m_icon->setIcon(icon);
        m_icon->setToolTip(tip);
    }
}

QIcon balanceIcon(int index)
{
    // Index 1 and unlisted numbers keep this blue.
    QColor colour(30, 110, 200);
    if (index == 2)
        colour = QColor(0, 150, 0);
    else if (index == 3)
        colour = QColor(210, 30, 30);
    else if (index == 4)
        colour = QColor(230, 160, 0);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(QPen(colour.darker(150), 2));
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(8, 12, 24, 12); // two scales: the balance
    p.drawLine(8, 20, 24, 20);
    return QIcon(pixmap);
}

} // namespace cafe::balance
