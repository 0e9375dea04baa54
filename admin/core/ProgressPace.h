#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <utility>

namespace cafe::admin {

// Milliseconds on a count that never jumps with the wall clock.
qint64 steadyMilliseconds();

// When a walk over many rows shows its step in the progress window and lets pending events run (a repaint, the
// cancel button): at the first step, then once the interval has passed. A text and a repaint per row, or per few
// rows, cost many times the walk itself.
class ProgressPace {
public:
    static constexpr std::chrono::milliseconds defaultEvery{50};

    explicit ProgressPace(
        std::chrono::milliseconds every = defaultEvery, std::function<qint64()> elapsedMs = steadyMilliseconds)
        : m_every(every.count()), m_elapsedMs(std::move(elapsedMs))
    {
    }

    // Whether this step shows; one that does starts the next interval.
    bool due()
    {
        const qint64 now = m_elapsedMs();
        if (m_shown && now - m_shownAt < m_every)
            return false;
        m_shown = true;
        m_shownAt = now;
        return true;
    }

private:
    qint64 m_every;
    std::function<qint64()> m_elapsedMs;
    qint64 m_shownAt = 0;
    bool m_shown = false;
};

} // namespace cafe::admin
