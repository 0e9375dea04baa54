#include "client/session/ClientSession.h"

#include "client/session/SessionSteps.h"
#include "client/session/LoginResult.h"

#include <stdexcept>

namespace cafe::client {

// ---- Login -----------------------------------------------------------------------------------------------------

void ClientSession::engineUserLogin(const QString& userName, const QString& password, const QString& computerName,
    std::function<void(const QString&)> done)
{
    auto result = std::make_shared<QString>();
    engineCall([result, userName, password, computerName](WorkstationDataAccess& engine, const QString& db) {
        *result = engine.UserLogin(db, userName, password, computerName);
    }, [this, result, done](std::exception_ptr failure) {
        guarded([&] { m_services.screens.setPointerBusy(false); });
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            // A refusal is the customer's to read; of a database failure the customer learns only that the login
            // could not be checked (or, for a lock wait, that a try in a moment may work), never where the
            // database is: that goes to the log.
            if (ClientEngine::isLockWait(e)) {
                loginNotChecked(m_engine.failureText(e));
            } else if (ClientEngine::isDatabaseFailure(e)) {
                qWarning("The login could not be checked: %s", qPrintable(m_engine.loggedText(e)));
                loginNotChecked(builtInText(QStringLiteral("MSG_LOGIN_NOT_CHECKED")));
            } else {
                loginNotChecked(m_engine.failureText(e));
            }
            return;
        } catch (...) {
            loginFailed(LoginValues{});
            return;
        }
        done(*result);
    });
}

void ClientSession::loginNotChecked(const QString& shown)
{
    guarded([&] { m_services.screens.setPointerBusy(false); });
    m_services.screens.showError(ErrorRequest{shown, true, false, false}, [this] {
        m_state.setEngineError(true);
        loginEnded(false);
    });
}

void ClientSession::loginEnded(bool refused)
{
    apply(m_phase.loginEnded());
    if (refused) {
        // Every refusal makes the next try wait, whatever failure of another call is still flagged: else a failure
        // left from before would open the door to guessing. Only its message is left out then, as that failure
        // told itself.
        m_door.failed();
        guarded([&] {
            if (!m_state.getEngineError())
                message(QStringLiteral("MSG_LOGIN_FAILURE"));
        });
    }
    guarded([&] { m_services.screens.clearLoginPassword(); });
}

void ClientSession::doLogin(const QString& userName, const QString& password)
{
    WorkstationPhase::Move pressed;
    if (!m_phase.loginPressed(&pressed))
        return;
    // The next customer has the login window: the last one's end is not his.
    if (m_windows.showsEnded()) {
        ++m_endedTold;
        m_windows.tellEnded(QString());
    }
    apply(pressed);
    try {
        const QString computer = getLocalComputerName();
        auto answered = [this, userName](const QString& result) { loginAnswered(userName, result); };
        // This computer's own session left open (a log-out that did not land, a login whose COMMIT came after its
        // answer was lost) never refuses the login: it is closed first, and while that fails nobody logs in here.
        m_kept.left().owe();
        m_kept.close(m_phase.mayClose(), [this, userName, password, computer, answered](bool closed, EngineFailure failure) {
            if (!closed) {
                const char* key = failure == EngineFailure::DataBusy ? "MSG_DATA_BUSY" : "MSG_LOGIN_NOT_CHECKED";
                loginNotChecked(builtInText(QString::fromLatin1(key)));
                return;
            }
            try {
                engineUserLogin(userName, password, computer, answered);
            } catch (...) {
                loginFailed(LoginValues{});
            }
        });
    } catch (...) {
        loginFailed(LoginValues{});
    }
}

void ClientSession::loginAnswered(const QString& userName, const QString& result)
{
    if (result.isEmpty()) {
        loginEnded(true);
        return;
    }
    LoginValues login;
    bool accepted = false;
    try {
        const bool offerApplied = isSpecialOfferActive();
        // The engine has accepted: from here on every failure must log the account out again, the user window's
        // own included.
        takeLoginResult(m_state, result);
        login = LoginValues{m_state.getAccountID(), m_state.getComputerID(), m_state.getAccountBalance(),
            m_state.getLoginDate()};
        accepted = true;
        // A session without its row could book its log-out nowhere: the account is logged out again.
        if (m_state.getSessionRow() <= 0)
            throw std::runtime_error("The login answered no session row.");
        m_door.opened();
        // The session begins only on a desktop that started: the lock stays up until then.
        m_services.platform.customerSessionBegins([this, userName, login, offerApplied](bool begun) {
            if (!m_phase.is(Phase::LoggingIn)) {
                // An answer after the login ended (the program ends from outside): nobody is here to use it.
                loginFailed(login);
                if (begun)
                    endCustomerPrograms();
                return;
            }
            if (!begun) {
                desktopNotStarted(login);
                return;
            }
            try {
                sessionBegins(userName, login, offerApplied);
            } catch (...) {
                // Failed before the session began, the desktop that did begin ends as one that did not start.
                if (m_phase.is(Phase::LoggingIn))
                    desktopNotStarted(login);
                else
                    loginFailed(login);
            }
        });
    } catch (...) {
        loginFailed(accepted ? login : LoginValues{});
    }
}

void ClientSession::sessionBegins(const QString& userName, const LoginValues& login, bool offerApplied)
{
    showRemainingTime();
    m_state.setLoginName(userName);
    ClientScreens& screens = m_services.screens;
    // The user window comes before the lock goes; a window that does not follow fails the login.
    WorkstationPhase::Move begins;
    const quint64 serial = m_phase.sessionBegins(&begins);
    apply(begins);
    m_services.telephone.resetCallState(TelephoneMode::External);
    m_services.telephone.resetCallState(TelephoneMode::Own);
    screens.setUserFrameCaption(m_state.getLoginName());
    m_booking.start();
    setCafeRate();
    const QString disclaimer = getDisclaimerPage();
    if (disclaimer.isEmpty()) {
        loginAfterDisclaimer(serial, login, offerApplied);
        return;
    }
    screens.showPage(disclaimer, true, [this, serial, login, offerApplied] {
        loginContinue(serial, login, [=, this] { loginAfterDisclaimer(serial, login, offerApplied); });
    });
}

void ClientSession::desktopNotStarted(const LoginValues& login)
{
    // No session without the customer's desktop: the account is logged out at no cost (nothing was booked), the
    // lock stays up with the out-of-order message and the counter sees it; as after an end that was not put back,
    // the next tries end what started and bring the login window back once one succeeds.
    logOutAccepted(login);
    apply(m_phase.desktopNotStarted());
}

void ClientSession::loginContinue(quint64 serial, const LoginValues& login, std::function<void()> step)
{
    // The session may have ended while a modal page was open; then the login has nothing left to do.
    if (!sameSession(serial))
        return;
    try {
        step();
    } catch (...) {
        loginFailed(login);
    }
}

void ClientSession::loginAfterDisclaimer(quint64 serial, const LoginValues& login, bool offerApplied)
{
    if (!offerApplied) {
        setOfferPageShown(false);
        loginFinish(serial, login);
        return;
    }
    const QString page = getOfferPage();
    if (page.isEmpty()) {
        loginFinish(serial, login);
        return;
    }
    m_services.screens.showPage(page, true, [this, serial, login] {
        loginContinue(serial, login, [=, this] {
            setOfferPageShown(true);
            loginFinish(serial, login);
        });
    });
}

void ClientSession::loginFinish(quint64 serial, const LoginValues&)
{
    readPrintManagement(serial, true);
    m_state.setComputerIP(m_services.platform.localIpAddress());
    m_services.platform.setTaskBarVisible(true);
}

void ClientSession::readPrintManagement(quint64 serial, bool atLogin)
{
    auto management = std::make_shared<QString>();
    engineCall([management](WorkstationDataAccess& engine, const QString& db) {
        *management = engine.getPrintManagement(db);
    }, [this, management, serial, atLogin](std::exception_ptr failure) {
        if (failure)
            m_state.setEngineFailure(ClientEngine::failureOf(failure));
        if (!sameSession(serial))
            return;
        PrintControl& print = m_services.print;
        if (!failure && !atLogin) {
            guarded([&] { print.printManagementRead(*management); });
            return;
        }
        if (!failure) {
            try {
                print.applyPrintManagement(*management);
                return;
            } catch (...) {
                // Prices print control did not take leave it as it was for the last customer: the jobs wait as for
                // prices unread, and the prices are read again.
                qWarning("The print prices read at the login could not be taken; they are read again.");
            }
            guarded([&] { print.printManagementUnread(); });
        } else if (atLogin) {
            // Prices that could not be read are no print control switched off: the customer's jobs wait for them,
            // and he learns why, once.
            guarded([&] { print.printManagementUnread(); });
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                const QString shown = m_engine.failureText(e, builtInText(QStringLiteral("MSG_PRINT_PRICES_UNREAD")));
                guarded([&] { m_services.screens.showError(ErrorRequest{shown, false, false, false}, [] {}); });
            } catch (...) {
            }
        }
        after(printManagementRetry, [this, serial] {
            if (sameSession(serial))
                readPrintManagement(serial, false);
        });
    });
}

void ClientSession::loginFailed(const LoginValues& login)
{
    WorkstationPhase::Move move;
    const bool wasRunning = m_phase.loginFailed(&move);
    m_booking.stop();
    apply(move);
    if (wasRunning || login.accountID != 0)
        logOutAccepted(login);
    if (wasRunning)
        endCustomerPrograms();
}

void ClientSession::logOutAccepted(const LoginValues& login)
{
    // The engine accepted the login: log the account out again rather than leave it logged in. What does not land
    // is closed with what this computer left open, before the next login.
    engineCall([login](WorkstationDataAccess& engine, const QString& db) {
        engine.UserLogout(db, login.accountID, login.computerID, login.balance, login.loginDate);
    }, [this](std::exception_ptr failure) {
        if (!failure)
            return;
        m_state.setEngineFailure(ClientEngine::failureOf(failure));
        guarded([&] { m_kept.left().owe(); });
        m_kept.retryLater();
    });
    setCafeRate();
}

void ClientSession::setCafeRate()
{
    engineCall([](WorkstationDataAccess& engine, const QString& db) { engine.setCafeRate(db); },
        [this](std::exception_ptr failure) {
            if (failure)
                m_state.setEngineFailure(ClientEngine::failureOf(failure));
        });
}

void ClientSession::parseLoginResult(const QString& loginResult)
{
    takeLoginResult(m_state, loginResult);
    m_services.screens.showUserWindow();
}

} // namespace cafe::client
