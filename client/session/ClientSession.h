#pragma once

#include "client/session/ClientEngine.h"
#include "client/session/ClientSeams.h"
#include "client/session/EngineCalls.h"
#include "client/session/KeptWrites.h"
#include "client/session/LocalConfig.h"
#include "client/session/LockDown.h"
#include "client/session/MinuteBooking.h"
#include "client/session/PhaseWindows.h"
#include "client/session/SessionState.h"
#include "client/session/SettingsReads.h"
#include "client/session/WorkstationPhase.h"
#include "common/Clock.h"
#include "common/DoorDelay.h"

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace cafe::client {

struct ClientServices {
    Clock& clock;
    ClientScreens& screens;
    ClientTelephone& telephone;
    PrintControl& print;
    SessionPlatform& platform;
    // Where the log-out and the close of what is left wait on the database; none: right here.
    EngineCalls* engineCalls = nullptr;
};

// The workstation client's life without its widgets: start-up and lock-down, the customer's login and log-out, the
// local configuration and the scheduled shut-down. It wires the parts: the workstation's phase (which decides the
// screen and the keys), the minute's booking, and the writes kept until they land. Everything runs on one thread;
// a wait (for a dialog, a closed modal page, a 3-second retry) is a continuation on the clock, so timers go on
// meanwhile and no step is re-entered half done.
class ClientSession {
public:
    static constexpr std::chrono::milliseconds accountingInterval = MinuteBooking::accountingInterval;
    static constexpr std::chrono::milliseconds secondsInterval = MinuteBooking::secondsInterval;
    static constexpr std::chrono::milliseconds sessionCheckInterval = MinuteBooking::sessionCheckInterval;
    static constexpr std::chrono::milliseconds retryWait = MinuteBooking::retryWait;
    static constexpr std::chrono::milliseconds browserPassPause = LockDown::browserPassPause;
    // A desktop that could not be put back, and a write that did not land, are tried again after these waits, each
    // twice the one before.
    static constexpr std::chrono::milliseconds putBackRetryFirst = KeptWrites::firstWait;
    static constexpr std::chrono::milliseconds putBackRetryLongest = KeptWrites::longestWait;
    // Print prices the login could not read are read again after this wait, until they are read or the session ends.
    static constexpr std::chrono::milliseconds printManagementRetry{15000};
    // How long the lock keeps why the last session ended on a failure, when no customer logs in before.
    static constexpr std::chrono::milliseconds sessionEndedShown{10 * 60 * 1000};

    // `dataFolder` holds Local.mdb.
    ClientSession(ClientServices services, QString dataFolder);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    SessionState& state() { return m_state; }
    ClientEngine& engine() { return m_engine; }
    LocalConfig& local() { return m_local; }
    // The workstation's login door: each refused login makes the next one wait longer.
    DoorDelay& door() { return m_door; }

    // ---- Start-up, lock-down and shut-down ----
    void Main();
    void lockWorkstation();
    void unlockWorkstation();
    bool hasEnabledScreenSaverSites();
    // shutDown false ends the program; true ends the Windows session in `mode` (0 log off, 1 power off, 2 restart).
    void terminateClient(bool shutDown, int mode);
    // Ended from outside (SIGTERM, SIGINT, SIGHUP): the running session is logged out, the workstation unlocked and
    // the program ended, but the watchdog stays to start the client again. Only the first request counts.
    void endBySignal();
    void shutdownWindows(int mode);

    // ---- Session state utilities ----
    QString getLocalComputerName();
    void setLocalDatabasePath();
    QString getLocalDatabasePath() const { return m_state.getLocalDatabasePath(); }
    void setTopMost(ClientWindow window, bool onTop);
    // Ends every process of the configured browser, a pass at a time; `done` runs after the last pass.
    void endAllBrowserInstances(std::function<void()> done = {});
    // The table is read beside the windows; `then` runs once it is taken (or kept, when the read failed), with the
    // read's failure (none when it went through).
    void loadLanguage(const QString& language, std::function<void(std::exception_ptr failure)> then = {});
    void showPrefixList();
    // The plain text of a message key in the chosen language; a cafe database made before the text has none for
    // it, and the English one an installation writes is taken; without a table read, the German one.
    QString builtInText(const QString& key) const;

    // ---- Login and logout ----
    void doLogin(const QString& userName, const QString& password);
    void parseLoginResult(const QString& loginResult);
    // False (and nothing done) when no session is running; `then` runs once the logout has finished.
    bool doLogout(std::function<void()> then = {});
    bool isSessionRunning() const { return m_phase.is(WorkstationPhase::Phase::CustomerSession); }
    // A login pressed is on its way (its database calls, the desktop's start): a second one starts nothing.
    bool isLoginRunning() const { return m_phase.is(WorkstationPhase::Phase::LoggingIn); }
    // The customer's desktop could not be put back, or a customer's log-out has not landed yet: the workstation
    // stays locked until both are done.
    bool isOutOfOrder() const { return m_phase.is(WorkstationPhase::Phase::OutOfOrder); }
    WorkstationPhase::Phase phase() const { return m_phase.phase(); }
    // The phase with its named states; a forbidden move counts there as a fault.
    WorkstationPhase& workstation() { return m_phase; }
    // Forbidden moves met so far by the workstation, its minute's booking and its kept writes: each a fault.
    int faults() const;

    // ---- Accounting ----
    // The 60-second and the 1-second handlers, run by the session's timers.
    void accountingTick();
    void secondsTick();
    void sessionCheckTick();
    // One booking step; `then` runs when the step and its retries are over.
    void accountFlatStep(std::function<void()> then = {});
    void accountDynamicStep(std::function<void()> then = {});
    // A retry goes again under the key of the booking whose answer did not come; `then` runs once it answered or
    // failed.
    void updateAccount(double amount, bool retry = false, std::function<void()> then = {});
    int getRemainingMinutes();
    QString getRemainingTimeText();
    // The remaining time as the user window shows it anew (at its login and each activation): the seconds'
    // countdown goes on from this text.
    QString showRemainingTime();
    bool accountingTimerRunning() const;
    bool secondsTimerRunning() const;

    // ---- Local configuration ----
    bool isSpecialOfferActive() { return m_local.isSpecialOfferActive(); }
    double getOfferRate() const { return m_local.getOfferRate(); }
    QString getOfferPage() const { return m_local.getOfferPage(); }
    bool isOfferPageShown() const { return m_local.isOfferPageShown(); }
    void setOfferPageShown(bool shown) { m_local.setOfferPageShown(shown); }
    void setClockFromLocalDatabase();
    QString getDisclaimerPage() { return m_local.getDisclaimerPage(); }
    bool getBookCallsOnly() { return m_local.getBookCallsOnly(); }
    QString getLocalRateText(double rate) { return m_local.getLocalRateText(rate); }
    void checkScheduledShutdown(bool sessionRunning);
    // The cafe's client data copied into Local.mdb beside the windows; `done` runs once it answered or failed.
    void transferClientSettings(std::function<void()> done = {});

    // Instead of the transfer's failure when the client's settings name no database: what is wrong with the file.
    static QString settingsWithoutDatabaseText();

    // ---- Calls that wait on the database ----
    // Where they run: beside the windows in the program, right here in tests on a hand-moved clock.
    EngineCalls& calls();
    using EngineCall = MinuteBooking::EngineCall;
    // `call` on an engine of its own, away from the window thread; `then` back on it, with the failure (none when
    // the call went through). The database is the session's at the moment of asking.
    void engineCall(EngineCall call, std::function<void(std::exception_ptr failure)> then);

private:
    struct LogoutJob;
    struct LoginValues {
        qint32 accountID = 0;
        qint32 computerID = 0;
        double balance = 0;
        QString loginDate;
    };

    using Phase = WorkstationPhase::Phase;

    void after(std::chrono::milliseconds wait, std::function<void()> step);
    // The start's reads answered: the clock or the failed copy, the lock with its sites, then the login window.
    void started(bool copied, const std::optional<QStringList>& sites);
    void endAfterLogout();
    // Does what a move of the phase asks: the screen, the word to the counter, the retries. On the move onto the
    // customer's desktop a window that fails to come or go is raised: the login that asked for it fails.
    void apply(const WorkstationPhase::Move& move);
    // Ends the customer's programs and puts the desktop back; the login window shows once that and the close of
    // what this computer left open are done.
    void endCustomerPrograms();
    void customerProgramsEnded(quint64 serial, bool putBack);
    // The kept writes' loop: out of order it ends the customer's programs again, else it flushes the writes.
    void tryAgain();
    // A login that cannot be checked now: the customer is told so and may try again.
    void loginNotChecked(const QString& shown);
    // The login ends without a session: refused (a wrong name or password), or not checked.
    void loginEnded(bool refused);
    void message(const QString& key);
    // Why the session ended on a failure: told, and kept on the lock until the next login or sessionEndedShown.
    void tellSessionEnded(const QString& text);
    void engineUserLogin(const QString& userName, const QString& password, const QString& computerName,
        std::function<void(const QString&)> done);
    void loginAnswered(const QString& userName, const QString& result);
    void sessionBegins(const QString& userName, const LoginValues& login, bool offerApplied);
    void desktopNotStarted(const LoginValues& login);
    void logOutAccepted(const LoginValues& login);
    // The dynamic rate worked out again after a login or log-out; a failure only sets the engine-error item.
    void setCafeRate();
    void loginContinue(quint64 serial, const LoginValues& login, std::function<void()> step);
    void loginAfterDisclaimer(quint64 serial, const LoginValues& login, bool offerApplied);
    void loginFinish(quint64 serial, const LoginValues& login);
    // Reads the print prices for the session and hands them to print control; at the login, a read that fails holds
    // the customer's jobs and is told, and every failed read is tried again.
    void readPrintManagement(quint64 serial, bool atLogin);
    void loginFailed(const LoginValues& login);
    // The log-out of the running session; `then` gets whether it landed. False when no session runs.
    bool logOut(std::function<void(bool landed)> then);
    // Takes what the log-out books (once the minute's booking on its way has answered) and tries it.
    void logoutStart(const std::shared_ptr<LogoutJob>& job);
    void logoutFinish(const std::shared_ptr<LogoutJob>& job);
    TelephoneMode telephoneMode() const;
    bool sameSession(quint64 serial) const { return isSessionRunning() && serial == m_phase.session(); }

    ClientServices m_services;
    QString m_dataFolder;
    SessionState m_state;
    ClientEngine m_engine;
    LocalConfig m_local;
    SettingsReads m_reads;
    WorkstationPhase m_phase;
    PhaseWindows m_windows;
    KeptWrites m_kept;
    MinuteBooking m_booking;
    LockDown m_lockDown;
    DoorDelay m_door;
    struct Wait {
        std::unique_ptr<Timer> timer;
        bool done = false;
    };
    std::list<std::shared_ptr<Wait>> m_waits;
    quint64 m_endedTold = 0; // which telling of why the last session ended the lock shows
};

} // namespace cafe::client
