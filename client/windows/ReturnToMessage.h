#pragma once

#include <QObject>

#include <functional>

namespace cafe::client {

// A Return or Enter typed while a message of the client is open, but before the window manager gave the message the
// keyboard, reaches the window under it (a fast customer's answer right after OK). A message whose one answer is OK
// takes it there, as it was meant to, instead of the window acting on it, where it tried a login again with the
// emptied password. A question is never answered so: the Return may have been meant for the window under it (a
// second Return in the order window would place the order unseen); it is dropped, and the question waits.
class ReturnToMessage : public QObject {
public:
    // `isMessage` tells a message's window; `answerOpen` takes the Return for the open messages (answering one whose
    // one answer is OK), false when none is open.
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
