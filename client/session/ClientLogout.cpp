#include "client/session/ClientSession.h"

#include "client/session/SessionSteps.h"

namespace cafe::client {

// A log-out on its way: what it books is the kept writes'; what follows it is the session's.
struct ClientSession::LogoutJob {
    quint64 serial = 0;
    std::shared_ptr<KeptWrites::LogOut> logOut = std::make_shared<KeptWrites::LogOut>();
    TelephoneMode mode = TelephoneMode::Own;
    std::function<void(bool landed)> then;
};

// ---- Logout ----------------------------------------------------------------------------------------------------

bool ClientSession::doLogout(std::function<void()> then)
{
    return logOut([then = std::move(then)](bool) {
        if (then)
            then();
    });
}

bool ClientSession::logOut(std::function<void(bool landed)> then)
{
    if (!isSessionRunning())
        return false;
    ClientScreens& screens = m_services.screens;
    guarded([&] { m_services.telephone.hangUpExternal(); });
    m_booking.stop();
    // The logout works on this session's values, whatever a later login puts into the state meanwhile. It is on
    // its way before the desktop is put back: the login window waits for it to land.
    auto job = std::make_shared<LogoutJob>();
    job->serial = m_phase.session();
    job->logOut->accountID = m_state.getAccountID();
    job->logOut->computerID = m_state.getComputerID();
    job->logOut->sessionRow = m_state.getSessionRow();
    job->mode = telephoneMode();
    job->then = std::move(then);
    guarded([&] { screens.hidePhoneWindow(); });
    guarded([&] { screens.hidePrefixList(); });
    apply(m_phase.logOutBegins());
    endCustomerPrograms();

    // A minute's booking on its way may leave a booking unanswered: the log-out books it with its own.
    m_booking.whenAnswered([this, job] { logoutStart(job); });
    return true;
}

void ClientSession::logoutStart(const std::shared_ptr<LogoutJob>& job)
{
    KeptWrites::LogOut& logOut = *job->logOut;
    guarded([&] { logOut.cost = m_services.telephone.takePendingCost(job->mode); });
    logOut.key = m_booking.nextKey();
    if (const auto unanswered = m_booking.takeUnanswered())
        logOut.unanswered = LeftSessionClose::Owed{
            logOut.accountID, logOut.computerID, logOut.sessionRow, unanswered->key, unanswered->callCost};
    const bool waitFirst = m_state.getEngineError();
    m_state.setEngineError(false);
    // A try that did not land: the server does not answer, and the lock says so until the log-out lands.
    const auto missed = [this, serial = job->serial] { apply(m_phase.logOutMissed(serial)); };
    m_kept.logOut(job->logOut, waitFirst, retryWait, missed,
        [this, job](const KeptWrites::LogOut&) { logoutFinish(job); });
    // So does a try that has not answered within the retry's wait: the lock never stands blank over a stall.
    after(retryWait, [this, serial = job->serial] { apply(m_phase.logOutStalled(serial)); });
}

void ClientSession::logoutFinish(const std::shared_ptr<LogoutJob>& job)
{
    const KeptWrites::LogOut& logOut = *job->logOut;
    // Out of order from now until a log-out that did not land lands, or already when a desktop was not put back.
    const WorkstationPhase::Move move = m_phase.logOutFinished(job->serial, logOut.landed, m_kept.left().kept());
    if (logOut.landed && job->serial == m_phase.session())
        m_state.setAccountBalance(logOut.balance);
    if (!logOut.landed)
        m_state.setEngineFailure(logOut.failure);
    if (!logOut.landed || logOut.cafeRateFailed)
        m_state.setEngineError(true);
    unlockWorkstation();
    lockWorkstation();
    apply(move);
    if (!logOut.landed) {
        // The customer learns why.
        guarded([&] { tellSessionEnded(builtInText(ClientEngine::sessionEndedKey(m_state.getEngineFailure()))); });
    }
    // Writing the keys may have started programs of the desktop user (its settings service); they end too.
    endCustomerPrograms();
    if (logOut.screenSaverSites) {
        guarded([&] { m_state.setScreenSaverSites(*logOut.screenSaverSites); });
        guarded([&] { m_services.screens.setScreenBlockerMode(hasEnabledScreenSaverSites()); });
    }
    if (job->then)
        job->then(logOut.landed);
}

} // namespace cafe::client
