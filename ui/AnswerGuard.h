#pragma once

#include <QObject>

#include <chrono>

class QWidget;

namespace cafe {

class Clock;

// Keeps a question from being answered by a key that was not meant for it. A key typed before the question had the
// keyboard, or within `guard` after each time it gets it, goes nowhere, and a held key's repeats never reach it: the
// second Return of a double press, or a Return held down, lands there at once and would choose the default answer,
// which stores or ends something. The mouse still answers at once. Installed on the question's window and its
// controls; it lives as long as the window.
class AnswerGuard final : public QObject {
public:
    // Long enough for the second press of a double press (about 300-500 ms apart), shorter than anyone reads a
    // question in.
    static constexpr std::chrono::milliseconds defaultGuard{600};

    AnswerGuard(QWidget& window, Clock& clock, std::chrono::milliseconds guard = defaultGuard);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    QWidget* m_window;
    Clock& m_clock;
    std::chrono::milliseconds m_guard;
    std::chrono::milliseconds m_keysFrom{0};
    bool m_shown = false;
};

} // namespace cafe
