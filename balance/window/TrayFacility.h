#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace cafe::balance {

// The notification-area icon. Without a system tray (Xvfb, some desktops) isAvailable() is false.
class TrayFacility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual bool add(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
    virtual void remove() = 0;
    virtual void setInfo(const QIcon& icon, const QString& tip) = 0;
Q_SIGNALS:
    void activated(); // a click on the icon: bring the window to the front
};

// QSystemTrayIcon.
class SystemTray final : public TrayFacility {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;
    bool isAvailable() const override;
    bool add(const QIcon& icon, const QString& tip, QMenu* menu) override;
    void remove() override;
    void setInfo(const QIcon& icon, const QString& tip) override;

private:
    QSystemTrayIcon* m_icon = nullptr;
};

// The window and tray images: 1 normal, 2 information, 3 error, 4 warning.
QIcon balanceIcon(int index);

} // namespace cafe::balance
