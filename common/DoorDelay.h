#pragma once

#include "common/Clock.h"

#include <QDateTime>

namespace cafe {

// A door that slows down guessing: after each failed try the next one waits longer (1, 2, 4 ... seconds, at most
// 30); a try that opens starts over. Time comes from the clock, so a test moves it by hand.
class DoorDelay {
public:
    static constexpr int longestWait = 30;

    explicit DoorDelay(Clock& clock) : m_clock(clock) {}

    // Seconds until the next try is taken; 0: now.
    int waitSeconds() const;
    void failed();
    void opened();

private:
    Clock& m_clock;
    int m_failures = 0;
    QDateTime m_nextTry;
};

} // namespace cafe
