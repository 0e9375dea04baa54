#include "admin/windows/AccessKeyYield.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

namespace cafe::admin {

AccessKeyYield::AccessKeyYield(QMdiArea& area, QList<QAbstractButton*> buttons) : QObject(&area), m_area(&area)
{
    for (QAbstractButton* b : buttons)
        m_buttons << b;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

QList<QKeySequence> AccessKeyYield::accessKeys(const QWidget& window)
{
    QList<QKeySequence> keys;
    const auto add = [&keys](const QString& caption) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty() && !keys.contains(key))
            keys << key;
    };
    // A hidden control's key does not work: it takes no letter.
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&window))
            add(b->text());
    for (const QTabBar* tabs : window.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isVisibleTo(&window) && tabs->isTabVisible(i))
                add(tabs->tabText(i));
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(&window))
            add(label->text());
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        if (group->isVisibleTo(&window))
            add(group->title());
    return keys;
}

void AccessKeyYield::follow(QWidget* focus)
{
    if (!m_area)
        return;
    QWidget* window = focus;
    while (window && !(qobject_cast<QMdiSubWindow*>(window) && m_area->isAncestorOf(window)))
        window = window->parentWidget();
    const QList<QKeySequence> taken = window ? accessKeys(*window) : QList<QKeySequence>();
    for (const QPointer<QAbstractButton>& b : std::as_const(m_buttons)) {
        if (!b)
            continue;
        const QKeySequence own = QKeySequence::mnemonic(b->text());
        const QKeySequence key = taken.contains(own) ? QKeySequence() : own;
        if (b->shortcut() != key)
            b->setShortcut(key);
    }
}

} // namespace cafe::admin
