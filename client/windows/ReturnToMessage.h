#pragma once

#include <QObject>

#include <functional>

namespace cafe::client {

// A Return or Enter typed while a message of the client is open, but before the window manager gave the message the
// keyboard, reaches the window under it (a fast customer's answer right after OK): it answers the message there, as
// it was meant to, instead of acting on that window, where it tried a login again with the emptied password or was
// lost in the order window.
class ReturnToMessage : public QObject {
public:
    // `isMessage` tells a message's window; `answerOpen` answers the last open message with OK, false when none is.
    ReturnToMessage(std::function<bool(const QWidget* window)> isMessage, std::function<bool()> answerOpen,
        QObject* parent = nullptr);
    ~ReturnToMessage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QWidget*)> m_isMessage;
    std::function<bool()> m_answerOpen;
};

} // namespace cafe::client
