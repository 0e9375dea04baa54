#pragma once

#include <QList>
#include <QObject>

#include <memory>

class QScreen;
class QWidget;

namespace cafe::greeter {

// Black over every monitor, and nothing else: no form, no menu, no focus, no grab. Input passes through to the
// root window, where nobody listens, and any client that grabs the keyboard or raises itself (the workstation's
// lock) comes up in front of it.
class BlankScreens : public QObject {
    Q_OBJECT
public:
    BlankScreens();
    ~BlankScreens() override;

private:
    void cover(QScreen* screen);

    QList<QWidget*> m_covers;
};

} // namespace cafe::greeter
