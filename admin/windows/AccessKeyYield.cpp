#include "admin/windows/AccessKeyYield.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace cafe::admin {

namespace {

// The title as designed, kept while it is shown without its key.
const char* const designedTitle = "accessKeyYieldTitle";

// The caption without the & of its access key; a written && stays.
QString withoutAccessKey(const QString& caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&') || i + 1 == caption.size()) {
            plain += caption.at(i);
        } else if (caption.at(i + 1) == QLatin1Char('&')) {
            plain += QStringLiteral("&&");
            ++i;
        }
    }
    return plain;
}

// A title's or button's caption while `taken` holds the keys of the window in front: the designed caption, or
// without its & while its key is taken (the designed one is kept on the entry meanwhile).
struct Caption {
    QString shown;
    QKeySequence key;
    bool yields = false;
};
Caption captionAmong(QObject& entry, const QString& current, const QList<QKeySequence>& taken)
{
    const QVariant kept = entry.property(designedTitle);
    const QString designed = kept.isValid() ? kept.toString() : current;
    Caption c;
    c.key = QKeySequence::mnemonic(designed);
    c.yields = !c.key.isEmpty() && taken.contains(c.key);
    entry.setProperty(designedTitle, c.yields ? QVariant(designed) : QVariant());
    c.shown = c.yields ? withoutAccessKey(designed) : designed;
    return c;
}

// Whether the object belongs to the window: a menu is a window of its own, so its owner is found by parents.
bool belongsTo(const QObject* object, const QWidget* window)
{
    for (; object; object = object->parent())
        if (object == window)
            return true;
    return false;
}

} // namespace

AccessKeyYield::AccessKeyYield(QMdiArea& area, QMenuBar& bar, QList<QAbstractButton*> buttons)
    : QObject(&area), m_area(&area), m_bar(&bar)
{
    for (QAbstractButton* b : buttons)
        m_buttons << b;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    // A list's own menus come into the bar and the main window's go out of it as lists become active.
    bar.installEventFilter(this);
}

bool AccessKeyYield::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at once the bar has settled: a menu leaves it also while its window is being destroyed.
    if (watched == m_bar && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)
        && !m_pending) {
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_pending = false;
            follow(QApplication::focusWidget());
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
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
    if (!m_area || m_following)
        return;
    m_following = true; // a title set anew tells the bar of it
    QWidget* window = focus;
    while (window && !(qobject_cast<QMdiSubWindow*>(window) && m_area->isAncestorOf(window)))
        window = window->parentWidget();
    QList<QKeySequence> taken = window ? accessKeys(*window) : QList<QKeySequence>();
    if (m_bar) {
        QList<QKeySequence> titles;
        for (QAction* a : m_bar->actions()) {
            const QMenu* menu = a->menu();
            // The window's own menus in the bar are its keys, as they are.
            if (menu && window && belongsTo(menu, window)) {
                titles << QKeySequence::mnemonic(a->text());
                continue;
            }
            const Caption caption = captionAmong(*a, a->text(), taken);
            if (a->text() != caption.shown)
                a->setText(caption.shown);
            if (!caption.yields && a->isVisible())
                titles << caption.key;
        }
        taken << titles;
    }
    for (const QPointer<QAbstractButton>& b : std::as_const(m_buttons)) {
        if (!b)
            continue;
        const Caption caption = captionAmong(*b, b->text(), taken);
        if (b->text() != caption.shown)
            b->setText(caption.shown); // sets the caption's key, which the next line decides
        const QKeySequence key = caption.yields ? QKeySequence() : caption.key;
        if (b->shortcut() != key)
            b->setShortcut(key);
        // Two buttons of one letter would only pass the focus between them: the first keeps it.
        if (!key.isEmpty())
            taken << key;
    }
    m_following = false;
}

} // namespace cafe::admin
