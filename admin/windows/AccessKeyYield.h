#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QMdiArea;
class QWidget;

namespace cafe::admin {

// While the keys are in a window of the work area, its own access keys are its: a button of the main window
// (outside the work area) whose letter that window also uses drops its key until the keys leave the window, so
// Alt+letter goes to the window's control at the first press. The buttons' captions keep their &.
class AccessKeyYield final : public QObject {
public:
    AccessKeyYield(QMdiArea& area, QList<QAbstractButton*> buttons);

    // The access keys of a window's controls: buttons, tabs, labels of a field, group titles.
    static QList<QKeySequence> accessKeys(const QWidget& window);

private:
    void follow(QWidget* focus);

    QPointer<QMdiArea> m_area;
    QList<QPointer<QAbstractButton>> m_buttons;
};

} // namespace cafe::admin
