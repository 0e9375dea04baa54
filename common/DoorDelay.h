#pragma once

#include "common/Clock.h"

#include <QString>

#include <chrono>
#include <optional>

namespace cafe {

// A door that slows down guessing: after each failed try the next one waits longer (1, 2, 4 ... seconds, at most
// 30); a try that opens starts over. The wait runs on the clock's steady time, so setting the clock neither
// lengthens nor ends it. With a memory the door keeps its failures in a settings file that only its program's user
// may write, with the boot and the steady time of the last one, and a restart of the program waits out what is
// left, never more than the longest wait, whatever the wall clock did meanwhile.
class DoorDelay {
public:
    static constexpr int longestWait = 30;

    struct Memory {
        QString application;
        QString section;
    };

    explicit DoorDelay(Clock& clock, std::optional<Memory> memory = std::nullopt);

    // Seconds until the next try is taken; 0: now.
    int waitSeconds() const;
    void failed();
    void opened();

private:
    void remember(std::optional<std::chrono::milliseconds> lastFailure) const;

    Clock& m_clock;
    std::optional<Memory> m_memory;
    int m_failures = 0;
    std::optional<std::chrono::milliseconds> m_nextTry; // on the steady time
};

} // namespace cafe
