#include "client/windows/ReturnToMessage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace cafe::client {

ReturnToMessage::ReturnToMessage(std::function<bool(const QWidget*)> isMessage, std::function<bool()> answerOpen,
    QObject* parent)
    : QObject(parent), m_isMessage(std::move(isMessage)), m_answerOpen(std::move(answerOpen))
{
    qApp->installEventFilter(this);
}

ReturnToMessage::~ReturnToMessage()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ReturnToMessage::eventFilter(QObject* watched, QEvent* event)
{
    // Taken where the key reaches the program's window, once, before any widget acts on it: a line edit passes its
    // Return on to its parents after its own action, which may have opened the message.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QWidget* window = QWidget::find(static_cast<QWindow*>(watched)->winId());
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && window && !m_isMessage(window)
            && m_answerOpen())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cafe::client
