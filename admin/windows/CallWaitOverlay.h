#pragma once

#include "admin/core/BackgroundCall.h"
#include "admin/windows/FootStrip.h"

#include <QList>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QLabel;
class QWidget;

namespace cafe {
class Clock;
}

namespace cafe::admin {

// The counter's word of a call that waits on the database, on the window that waits: its OK (and the button that
// started the call) goes off at once, and after half a second a line in a strip of its own at the window's foot
// says how long it has waited, paced by `clock`. It installs itself for its life.
class CallWaitOverlay final : public CallWaitDisplay {
public:
    explicit CallWaitOverlay(Clock& clock);
    ~CallWaitOverlay() override;
    CallWaitOverlay(const CallWaitOverlay&) = delete;
    CallWaitOverlay& operator=(const CallWaitOverlay&) = delete;

    static QString waitText(int seconds);

    void begin() override;
    void waited(int seconds) override;
    void end() override;

private:
    void placeLine();

    QPointer<QWidget> m_window;
    QList<QPointer<QAbstractButton>> m_heldButtons;
    // The held button that had the keyboard: it has it back afterwards.
    QPointer<QAbstractButton> m_focused;
    QPointer<QLabel> m_line;
    // The line's room, while it shows.
    std::unique_ptr<FootStrip> m_strip;
    bool m_cursor = false;
};

} // namespace cafe::admin
