#include "client/session/MinutePhase.h"

namespace cafe::client {


bool MinutePhase::allowed(Phase from, Phase to)
{
    switch (from) {
    case Phase::Idle:
        return to == Phase::Running;
    case Phase::Running:
        return to == Phase::Booking || to == Phase::Retrying || to == Phase::Idle;
    case Phase::Booking:
    case Phase::Retrying:
        return to == Phase::Running;
    }
    return false;
}

QString MinutePhase::nameOf(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return QStringLiteral("Idle");
    case Phase::Running:
        return QStringLiteral("Running");
    case Phase::Booking:
        return QStringLiteral("Booking");
    case Phase::Retrying:
        return QStringLiteral("Retrying");
    }
    return {};
}

bool MinutePhase::moveTo(Phase from, Phase to, const char* event)
{
    // Each event moves from its own phase only.
    if (m_phase != from || !allowed(from, to)) {
        m_faults.raise(nameOf(m_phase), event);
        return false;
    }
    m_phase = to;
    return true;
}

void MinutePhase::sessionStarts()
{
    m_key = 0;
    m_unanswered.reset();
}

bool MinutePhase::minuteStarts(bool sessionRuns)
{
    // A tick while a run is under way waits for the next: the run books every whole minute due when it is over.
    if (m_phase != Phase::Idle || !sessionRuns)
        return false;
    return moveTo(Phase::Idle, Phase::Running, "minute");
}

bool MinutePhase::runAsked()
{
    return moveTo(Phase::Idle, Phase::Running, "booking outside a run");
}

void MinutePhase::sent()
{
    moveTo(Phase::Running, Phase::Booking, "booking sent");
}

void MinutePhase::answered(std::optional<Unanswered> lost)
{
    // The booking's own answer decides, whatever the phase: its key was taken.
    m_unanswered = std::move(lost);
    moveTo(Phase::Booking, Phase::Running, "booking's answer");
}

MinutePhase::Next MinutePhase::afterAnswer(int attempt, bool sameSession)
{
    if (!sameSession)
        return Next::Late;
    if (!m_unanswered)
        return Next::GoOn;
    if (attempt >= tries)
        return Next::GiveUp;
    return moveTo(Phase::Running, Phase::Retrying, "retry") ? Next::Retry : Next::GiveUp;
}

bool MinutePhase::retryDue(bool sameSession)
{
    return moveTo(Phase::Retrying, Phase::Running, "retry's wait") && sameSession;
}

void MinutePhase::runDone()
{
    moveTo(Phase::Running, Phase::Idle, "run's end");
}

bool MinutePhase::checkDue(bool sessionRuns)
{
    if (m_phase != Phase::Idle || m_check != Check::None || !sessionRuns)
        return false;
    m_check = Check::OnItsWay;
    return true;
}

bool MinutePhase::checkAnswered(bool open, bool sameSession)
{
    if (m_check != Check::OnItsWay) {
        m_faults.raise(nameOf(m_phase), "check's answer without a check");
        return false;
    }
    m_check = Check::None;
    // A database that does not answer is the minute's booking's to handle; a run under way answers for itself.
    return !open && sameSession && m_phase == Phase::Idle;
}

} // namespace cafe::client
