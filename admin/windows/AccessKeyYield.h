#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QMdiArea;
class QMenuBar;
class QWidget;

namespace cafe::admin {

// While the keys are in a window of the work area, its own access keys are its: a menu title of the main
// window's bar and a button of the main window (outside the work area) whose letter that window also uses drop
// their key until the keys leave the window, so Alt+letter goes to the window's control at the first press.
// Where the window has no such key the bar's titles come before the buttons, and a button before a later one of the
// same letter. A title or a button shows without its & while it has no key.
class AccessKeyYield final : public QObject {
public:
    AccessKeyYield(QMdiArea& area, QMenuBar& bar, QList<QAbstractButton*> buttons);

    // The access keys of a window's controls: buttons, tabs, labels of a field, group titles.
    static QList<QKeySequence> accessKeys(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focus);

    QPointer<QMdiArea> m_area;
    QPointer<QMenuBar> m_bar;
    QList<QPointer<QAbstractButton>> m_buttons;
    bool m_following = false;
    bool m_pending = false;
};

} // namespace cafe::admin
