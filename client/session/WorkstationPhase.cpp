#include "client/session/WorkstationPhase.h"

namespace cafe::client {

using Phase = WorkstationPhase::Phase;
using Keys = WorkstationPhase::Keys;

WorkstationPhase::Screen WorkstationPhase::screenOf(Phase phase)
{
    switch (phase) {
    case Phase::Locked:
    case Phase::LoggingIn:
        return {true, true, false, false, Keys::LoginWindow};
    case Phase::CustomerSession:
        return {false, false, true, false, Keys::Customer};
    case Phase::OutOfOrder:
        return {true, false, false, true, Keys::LockScreen};
    case Phase::Starting:
    case Phase::Clearing:
    case Phase::LoggingOut:
        break;
    }
    return {true, false, false, false, Keys::LockScreen};
}

bool WorkstationPhase::allowed(Phase from, Phase to)
{
    // A start anew (the program's Main again) from any phase without a customer or his writes on their way.
    if (to == Phase::Starting)
        return from == Phase::Clearing || from == Phase::Locked || from == Phase::OutOfOrder;
    switch (from) {
    case Phase::Starting:
        // A login before the start showed its login window: a client whose start did not run.
        return to == Phase::Clearing || to == Phase::LoggingIn;
    case Phase::Clearing:
        return to == Phase::Locked || to == Phase::OutOfOrder;
    case Phase::Locked:
        return to == Phase::LoggingIn || to == Phase::OutOfOrder;
    case Phase::LoggingIn:
        // Refused or not checked; the desktop started; the desktop did not start.
        return to == Phase::Locked || to == Phase::CustomerSession || to == Phase::OutOfOrder;
    case Phase::CustomerSession:
        // The customer's or the counter's log-out; a login that failed once its session began logs out unbooked.
        return to == Phase::LoggingOut || to == Phase::Clearing;
    case Phase::LoggingOut:
        return to == Phase::Clearing || to == Phase::OutOfOrder;
    case Phase::OutOfOrder:
        return to == Phase::Locked;
    }
    return false;
}

QString WorkstationPhase::nameOf(Phase phase)
{
    switch (phase) {
    case Phase::Starting:
        return QStringLiteral("Starting");
    case Phase::Clearing:
        return QStringLiteral("Clearing");
    case Phase::Locked:
        return QStringLiteral("Locked");
    case Phase::LoggingIn:
        return QStringLiteral("LoggingIn");
    case Phase::CustomerSession:
        return QStringLiteral("CustomerSession");
    case Phase::LoggingOut:
        return QStringLiteral("LoggingOut");
    case Phase::OutOfOrder:
        return QStringLiteral("OutOfOrder");
    }
    return {};
}

bool WorkstationPhase::moveTo(Phase to)
{
    if (!allowed(m_phase, to))
        return false;
    m_phase = to;
    return true;
}

} // namespace cafe::client
