#pragma once

#include <chrono>
#include <optional>

namespace cafe::admin {

// When a poll that failed is tried again: soon after the first failure, then at twice the wait each time, never as
// late as the poll's own interval (its tick comes first then). A read that succeeds ends the retries.
class PollRetry {
public:
    static constexpr std::chrono::milliseconds firstWait{5000};

    enum class Phase { Reading, Failing };

    // A read failed: the wait until the quiet retry, or none when the next tick comes as soon.
    std::optional<std::chrono::milliseconds> failed(std::chrono::milliseconds interval)
    {
        const auto wait = m_phase == Phase::Reading ? firstWait : m_wait * 2;
        m_phase = Phase::Failing;
        m_wait = wait < interval ? wait : interval;
        if (m_wait >= interval)
            return std::nullopt;
        return m_wait;
    }
    void read()
    {
        m_phase = Phase::Reading;
        m_wait = {};
    }
    Phase phase() const { return m_phase; }

private:
    Phase m_phase = Phase::Reading;
    std::chrono::milliseconds m_wait{};
};

} // namespace cafe::admin
