#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <chrono>
#include <cstdint>

class QWidget;

namespace cafe {

class Clock;

// Keeps a question from being answered by a key that was not meant for it. A key typed before the question had the
// keyboard, or within `guard` after each time it gets it, goes nowhere, and a held key's repeats never reach it: the
// second Return of a double press, or a Return held down, lands there at once and would choose the default answer,
// which stores or ends something. The mouse still answers at once. Installed on the question's window and its
// controls; it lives as long as the window.
//
// On X11 a key is judged by when it was typed, not by when a busy program got round to it: its event carries the X
// server's time, and the showing is timed in the same clock by a property change on the window, which the server
// answers with its time, made when the window is first exposed and whenever it gets the keyboard. Until that answer
// is back every key counts as early. Elsewhere the window's showing and the handling of the key are timed by `clock`.
class AnswerGuard final : public QObject, public QAbstractNativeEventFilter {
public:
    // Long enough for the second press of a double press (about 300-500 ms apart), shorter than anyone reads a
    // question in.
    static constexpr std::chrono::milliseconds defaultGuard{600};

    AnswerGuard(QWidget& window, Clock& clock, std::chrono::milliseconds guard = defaultGuard);

    // True when keys are judged by the X server's time of their typing.
    bool judgesByTypedTime() const { return m_serverTimes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void watch(QObject* object);
    void askServerTime();
    bool early(const QEvent* key) const;

    QWidget* m_window;
    Clock& m_clock;
    std::chrono::milliseconds m_guard;
    std::chrono::milliseconds m_keysFrom{0};
    bool m_shown = false;
    bool m_serverTimes = false;
    bool m_exposed = false;
    std::uint32_t m_timeAtom = 0;
    int m_timesAsked = 0;
    std::uint32_t m_shownAt = 0;
};

} // namespace cafe
