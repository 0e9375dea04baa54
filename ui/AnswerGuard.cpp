#include "ui/AnswerGuard.h"

#include "common/Clock.h"

#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace cafe {

AnswerGuard::AnswerGuard(QWidget& window, Clock& clock, std::chrono::milliseconds guard)
    : QObject(&window), m_window(&window), m_clock(clock), m_guard(guard)
{
    watch(&window);
}

void AnswerGuard::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool AnswerGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watch(child);
        return false;
    case QEvent::Show:
    case QEvent::WindowActivate:
        // Counted from the showing, and again whenever it gets the keyboard back.
        if (watched == m_window && (event->type() == QEvent::WindowActivate || !m_shown)) {
            m_shown = true;
            m_keysFrom = m_clock.steady() + m_guard;
        }
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers alone answer nothing, and a modifier held for a shortcut must not hold it back.
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt
            || key->key() == Qt::Key_Meta)
            return false;
        const bool early = !m_shown || m_clock.steady() < m_keysFrom;
        if (!early && !key->isAutoRepeat())
            return false;
        // Claimed, so that no shortcut of the window (Esc) takes it either.
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace cafe
