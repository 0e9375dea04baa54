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

WorkstationPhase::Move WorkstationPhase::moveTo(Phase to)
{
    const Phase from = m_phase;
    if (from == to)
        return stay();
    if (!allowed(from, to)) {
        // Whatever led here, the lock holds until the moves lead out again: the counter sees the computer out of use.
        ++m_faults;
        qCritical("Fault: the workstation does not go from %s to %s; it is taken out of order.",
            qPrintable(nameOf(from)), qPrintable(nameOf(to)));
        m_phase = Phase::OutOfOrder;
        Move move{from, m_phase, true, false, from != Phase::OutOfOrder, from == Phase::OutOfOrder, true};
        if (m_onFault)
            m_onFault(from, to);
        return move;
    }
    m_phase = to;
    Move move{from, to};
    if (to == Phase::OutOfOrder) {
        move.tellOutOfOrder = true;
        move.retryFromFirst = true;
    }
    return move;
}

WorkstationPhase::Move WorkstationPhase::outOfOrder()
{
    if (m_phase != Phase::OutOfOrder)
        return moveTo(Phase::OutOfOrder);
    // Said again, and tried again at the next wait.
    Move move = stay();
    move.tellOutOfOrder = true;
    move.retryLater = true;
    return move;
}

bool WorkstationPhase::outOfOrderDue(bool putBack, bool logOutKept) const
{
    // The one way out of order: a desktop not put back (or not started), or a customer's session whose log-out has
    // not landed (kept, or on its way after a try that did not land). Anything else left open keeps only the
    // customers' logins out until it is closed.
    return !putBack || logOutKept || m_logOut == LogOut::Missed;
}

WorkstationPhase::Move WorkstationPhase::started()
{
    return moveTo(Phase::Starting);
}

bool WorkstationPhase::startRead(Move* move)
{
    *move = stay();
    if (m_phase == Phase::Starting) {
        *move = moveTo(Phase::Clearing);
        return true;
    }
    return m_phase != Phase::CustomerSession && m_phase != Phase::LoggingOut;
}

quint64 WorkstationPhase::endsAsked()
{
    ++m_ends;
    return m_session;
}

WorkstationPhase::Ended WorkstationPhase::programsEnded(quint64 session, bool putBack, bool logOutKept, Move* move)
{
    *move = stay();
    if (m_ends > 0)
        --m_ends;
    // A session that began meanwhile belongs to the next customer; its own end puts the desktop back again.
    if (m_phase == Phase::CustomerSession || session != m_session)
        return Ended::Late;
    if (outOfOrderDue(putBack, logOutKept))
        *move = outOfOrder();
    return Ended::Close;
}

WorkstationPhase::Closed WorkstationPhase::leftClosed(quint64 session, bool putBack, bool logOutKept, Move* move)
{
    *move = stay();
    if (m_phase == Phase::CustomerSession || session != m_session || !putBack)
        return Closed::Late;
    if (outOfOrderDue(true, logOutKept)) {
        *move = outOfOrder();
        return Closed::OutOfOrder;
    }
    // A log-out on its way may not land: the login window waits for it, as for every end still on its way.
    if (m_ends > 0 || m_logOut != LogOut::None)
        return Closed::Wait;
    if (m_phase == Phase::Clearing || m_phase == Phase::OutOfOrder)
        *move = moveTo(Phase::Locked);
    move->tellInUse = true;
    return Closed::InUse;
}

bool WorkstationPhase::loginPressed(Move* move)
{
    *move = stay();
    // One login at a time, and only where the login window is (or before the start has shown it).
    if (m_phase != Phase::Locked && m_phase != Phase::Starting)
        return false;
    *move = moveTo(Phase::LoggingIn);
    return true;
}

WorkstationPhase::Move WorkstationPhase::loginEnded()
{
    // The close of a window that told the login's end may come when the workstation has moved on.
    if (m_phase != Phase::LoggingIn)
        return stay();
    return moveTo(Phase::Locked);
}

quint64 WorkstationPhase::sessionBegins(Move* move)
{
    ++m_session;
    *move = moveTo(Phase::CustomerSession);
    return m_session;
}

WorkstationPhase::Move WorkstationPhase::desktopNotStarted()
{
    return outOfOrder();
}

bool WorkstationPhase::loginFailed(Move* move)
{
    *move = stay();
    // The customer's desktop may have started: it ends as at any session's end before the login window shows.
    if (m_phase == Phase::CustomerSession) {
        *move = moveTo(Phase::Clearing);
        return true;
    }
    if (m_phase == Phase::LoggingIn)
        *move = moveTo(Phase::Locked);
    return false;
}

WorkstationPhase::Move WorkstationPhase::logOutBegins()
{
    const Move move = moveTo(Phase::LoggingOut);
    if (!move.fault) {
        m_logOut = LogOut::OnItsWay;
        m_logOutSession = m_session;
    }
    return move;
}

WorkstationPhase::Move WorkstationPhase::logOutMissed(quint64 session)
{
    if (!logOutOnItsWay(session))
        return stay();
    m_logOut = LogOut::Missed;
    return outOfOrder();
}

WorkstationPhase::Move WorkstationPhase::logOutStalled(quint64 session)
{
    // The lock never stands blank over a stall.
    if (!logOutOnItsWay(session) || m_logOut == LogOut::Missed)
        return stay();
    return logOutMissed(session);
}

WorkstationPhase::Move WorkstationPhase::logOutFinished(quint64 session, bool landed, bool logOutKept)
{
    if (logOutOnItsWay(session))
        m_logOut = LogOut::None;
    // A desktop not put back meanwhile took the workstation out of order already.
    Move move = m_phase == Phase::LoggingOut ? moveTo(Phase::Clearing) : stay();
    // From now until the log-out lands the lock says the computer is out of order.
    if (!landed && outOfOrderDue(true, logOutKept)) {
        const Phase from = move.from;
        move = outOfOrder();
        move.from = from;
    }
    return move;
}

} // namespace cafe::client
