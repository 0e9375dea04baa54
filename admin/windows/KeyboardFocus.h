#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace cafe::admin {

// Gives the X server's keyboard focus to a shown window of ours at once, without asking the window manager: keys
// typed next go to it. Only while a window of ours has the focus, which the program may pass among its own windows.
// The request goes with the program's next ones: asked as a window of ours is about to hide, it reaches the X
// server right before that window's unmap, so that no key typed meanwhile goes to no window. False (and nothing
// done) where the program shows on no X server.
bool giveKeyboardFocus(const QWidget& window);

// Keys meant for a window of ours that has gone (typed while it closed, or queued behind the key that closed it) go
// to the window its keys were given to, in the order they were typed. The program would drop them: a hidden window
// takes none, and one whose widget is gone neither. They come in again as the window system's input, shortcuts and
// all, after the focus change that the program hears first. Both where the program has them as its own key events
// already and where the X server sent them to the gone window.
class KeysAfterClose final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeysAfterClose(QObject* parent = nullptr);
    // The keys of `gone` go to `to`; `gone` is forgotten when it shows again.
    void follow(QWidget& gone, const QWidget& to);
    void forget(const QWidget& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handed {
        WId from;
        QPointer<QWindow> fromWindow;
        QPointer<const QWidget> to;
    };
    const QWidget* targetOf(WId from) const;
    // Sends a key on to `to`; false where there is no X server.
    bool sendOn(uint8_t type, uint8_t code, uint16_t state, uint32_t time, const QWidget& to);
    QList<Handed> m_handed;
    // Keys sent on that have not come back yet, and where they went: later keys go the same way meanwhile, so that
    // none overtakes them.
    int m_onTheWay = 0;
    QPointer<const QWidget> m_way;
};

} // namespace cafe::admin
