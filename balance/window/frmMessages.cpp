/*
 * Shows the messages exchanged with the other cafes and sends what is typed below them. Sent text
 * is added to the history locally and then broadcast, while received text arrives through a signal
 * of the peer protocol. Both ways read the whole history, extend it and set it again, so the text
 * box itself is the only store.
 */
#include "balance/window/frmMessages.h"

#include "balance/net/BalanceProgram.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace cafe::balance {

frmMessages::frmMessages(BalanceProgram& program, QWidget* parent)
    : QWidget(parent, Qt::Window), m_program(program)
{
    setObjectName(QStringLiteral("frmMessages"));
    setWindowTitle(QStringLiteral("Messages"));
    m_txtMessage = new QPlainTextEdit(this);
    m_txtMessage->setObjectName(QStringLiteral("txtMessage"));
    m_txtMessage->setReadOnly(true);
    m_txtSendData = new QPlainTextEdit(this);
    m_txtSendData->setObjectName(QStringLiteral("txtSendData"));
    m_txtSendData->setMaximumHeight(80);
    auto* send = new QPushButton(QStringLiteral("&Send"), this);
    send->setObjectName(QStringLiteral("cmdSend"));
    auto* clear = new QPushButton(QStringLiteral("&Clear"), this);
    clear->setObjectName(QStringLiteral("cmdClear"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtMessage, 1);
    layout->addWidget(m_txtSendData);
    layout->addLayout(buttons);
    resize(480, 360);

    connect(send, &QPushButton::clicked, this, &frmMessages::SendData);
    connect(clear, &QPushButton::clicked, this, &frmMessages::Clear);
    // The filter lets the window see key presses before the edit box handles them.
    m_txtSendData->installEventFilter(this);
    connect(&program, &BalanceProgram::messageCaptionChanged, this, &QWidget::setWindowTitle);
    connect(&program.peers(), &PeerProtocol::messageStored, this, &frmMessages::AddReceivedMessage);
}

bool frmMessages::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Enter sends; Enter alone is a line break.
    if (watched == m_txtSendData && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            SendData();
            // Returning true consumes the key, so the edit box does not add a line break after
            // sending.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMessages::Clear()
{
    m_txtMessage->clear();
    m_txtSendData->clear();
    m_txtSendData->setFocus();
}

// The history line carries this cafe's ID but the broadcast does not: with ID K1, typing "hi"
// shows "<K1>hi" and sends "hi". Empty input is not held back.
void frmMessages::SendData()
{
    const QString text = m_txtSendData->toPlainText();
    const QString line = QStringLiteral("<") + m_program.localCafe().CafeID + QStringLiteral(">") + text;
    const QString current = m_txtMessage->toPlainText();
    m_txtMessage->setPlainText(current.isEmpty() ? line : current + QStringLiteral("\n") + line);
    m_program.peers().BroadcastToCafes(text);
    m_txtSendData->clear();
    m_txtSendData->setFocus();
}

void frmMessages::AddReceivedMessage(const QString& text)
{
    setWindowTitle(QStringLiteral("Messages Received @ ") + m_program.localCafe().CafeID);
    QString current = m_txtMessage->toPlainText();
    // The text box gives back bare line feeds, and the history is passed to
    // appendReceivedMessage() with CR LF instead: "a\nb" becomes "a\r\nb".
    current.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    m_txtMessage->setPlainText(appendReceivedMessage(current, text));
    // Setting the text puts the cursor back at the start, so it is moved to the end to show the
    // newest message.
    m_txtMessage->moveCursor(QTextCursor::End);
}

QString frmMessages::messages() const { return m_txtMessage->toPlainText(); }

} // namespace cafe::balance
