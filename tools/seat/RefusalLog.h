#pragma once

#include <QMap>

#include <chrono>

namespace cafe {

class Clock;

namespace seat {

// Whether a refusal is worth a line in the log: each cause once a minute, so that a caller knocking again and
// again (thousands of times a second) neither floods the log nor hides the first line of another cause.
class RefusalLog {
public:
    explicit RefusalLog(const Clock& clock) : m_clock(clock) {}

    // True when a refusal for this cause is to be logged now; it then counts as logged.
    bool due(int cause);

    static constexpr std::chrono::milliseconds quiet{60000};

private:
    const Clock& m_clock;
    QMap<int, std::chrono::milliseconds> m_logged;
};

} // namespace seat
} // namespace cafe
