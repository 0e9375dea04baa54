#pragma once

#include "client/session/PhaseFaults.h"
#include "client/session/SessionState.h"

#include <QString>

#include <optional>
#include <utility>

namespace cafe::client {

// Where the minute's booking of a customer's session is, and what each event leads to; MinuteBooking does what they
// say. Everything runs on the session's thread.
//
// The phases:
//   Idle      no minute's run, no booking on its way
//   Running   a minute's run: its booking is asked for, or answered and its rest runs (the rate, a log-out, labels)
//   Booking   the run's booking is on its way: a log-out waits for its answer, which may leave it unanswered
//   Retrying  the run's booking did not answer: its retry waits
// Beside them, the session check: none, or one on its way. And the session's keys: the last one taken, and the
// booking whose answer did not come, which its retry books again under its key, else the log-out.
//
// The moves (allowed):
//   Idle -> Running        a minute is due (or a booking asked for outside the timer)
//   Running -> Booking     its booking goes out           Running -> Retrying  it did not answer, a retry follows
//   Running -> Idle        the run is over                Booking -> Running   the booking answered or failed
//   Retrying -> Running    the retry's wait is over
// Any other is a fault: counted, logged critical, and the phase stays.
//
// What follows from the phase: a tick starts a minute in Idle only; the check asks in Idle only, one at a time; its
// answer logs out only in Idle (a minute's run answers for itself); a log-out waits in Booking for the answer.
class MinutePhase {
public:
    enum class Phase { Idle, Running, Booking, Retrying };
    enum class Check { None, OnItsWay };
    // A booking whose answer did not come: it may have been made. Its retry carries its key and the call money it
    // took, so that the database books neither twice.
    struct Unanswered {
        int key = 0;
        double callCost = 0;
        EngineFailure failure = EngineFailure::None; // what its try met
    };
    // What follows a booking's answer in a minute's run.
    enum class Next { Late, GoOn, Retry, GiveUp };
    static constexpr int tries = 3;

    static bool allowed(Phase from, Phase to);
    static QString nameOf(Phase phase);

    Phase phase() const { return m_phase; }
    Check check() const { return m_check; }
    const std::optional<Unanswered>& unanswered() const { return m_unanswered; }
    int faults() const { return m_faults.count(); }
    PhaseFaults& faultLog() { return m_faults; }

    // ---- Events ----
    // A session begins: its keys from the first, nothing unanswered. A run of the session before goes on to its end.
    void sessionStarts();
    // A minute is due: true (Idle -> Running) when its run starts; a run under way or no session starts none.
    bool minuteStarts(bool sessionRuns);
    // A booking asked for outside the timer: a run of its own. False, and a fault, while another run is under way.
    bool runAsked();
    // The key of a booking about to go: a retry's is its unanswered one's, with that one's call money.
    std::optional<Unanswered> again(bool retry) const { return retry ? m_unanswered : std::nullopt; }
    int nextKey() { return ++m_key; }
    // The run's booking goes out.
    void sent();
    // Its answer: `lost` when none came, kept for the retry or the log-out.
    void answered(std::optional<Unanswered> lost);
    // After the answer of the run's booking, its `attempt`th: a retry waits (Running -> Retrying), or the run gives up.
    Next afterAnswer(int attempt, bool sameSession);
    // The retry's wait is over: true when it books again, false when its session ended meanwhile.
    bool retryDue(bool sameSession);
    // The run is over.
    void runDone();
    // The check is due: true when it asks (one at a time, and never beside a run).
    bool checkDue(bool sessionRuns);
    // Its answer: true when the counter ended the session and it is logged out here.
    bool checkAnswered(bool open, bool sameSession);
    // A log-out waits for a booking on its way; then it takes the next key and what was left unanswered.
    bool logOutWaits() const { return m_phase == Phase::Booking; }
    std::optional<Unanswered> takeUnanswered() { return std::exchange(m_unanswered, std::nullopt); }

private:
    bool moveTo(Phase from, Phase to, const char* event);

    Phase m_phase = Phase::Idle;
    Check m_check = Check::None;
    int m_key = 0; // of the session's last booking; each new one takes the next
    std::optional<Unanswered> m_unanswered;
    PhaseFaults m_faults{"the minute's booking"};
};

} // namespace cafe::client
