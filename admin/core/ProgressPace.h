#pragma once

#include <QtGlobal>

#include <algorithm>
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
    // The most steps passed between two looks at the clock by a pace that skips.
    static constexpr int mostSkipped = 64;

    explicit ProgressPace(
        std::chrono::milliseconds every = defaultEvery, std::function<qint64()> elapsedMs = steadyMilliseconds)
        : m_every(every.count()), m_elapsedMs(std::move(elapsedMs))
    {
    }

    // Steps far shorter than the clock's resolution: the clock is looked at only every so many steps, twice as many
    // after each look that found it standing, half as many after one that found it moved far. A step then shows at
    // most one stride late, and the stride shrinks back when steps grow slow.
    void skipWhileTheClockStands() { m_skipping = m_every > 0; }

    // Whether this step shows; one that does starts the next interval.
    bool due()
    {
        if (m_left > 0) {
            --m_left;
            return false;
        }
        const qint64 now = m_elapsedMs();
        if (m_skipping) {
            if (now == m_lookedAt)
                m_stride = std::min(2 * m_stride + 1, mostSkipped);
            else if (now - m_lookedAt > m_every / 8)
                m_stride /= 2;
            m_lookedAt = now;
            m_left = m_stride;
        }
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
    bool m_skipping = false;
    qint64 m_lookedAt = 0;
    int m_stride = 0; // steps passed over after a look
    int m_left = 0;   // of those still to pass over
};

} // namespace cafe::admin
