#include "client/session/ClientSession.h"

#include "client/core/ClientSettings.h"
#include "client/core/LanguageTable.h"
#include "client/session/SessionSettings.h"
#include "platform/Database.h"
#include "platform/EngineError.h"
#include "common/Duration.h"
#include "common/SettingsStore.h"
#include "common/RecordString.h"
#include "common/Regional.h"
#include "common/RegistryWriter.h"
#include "common/SettingsStore.h"
#include "schema/Schema.h"
#include "schema/Translations.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace cafe::client {
namespace {

std::optional<qint32> longOf(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = Regional::roundHalfEven(value, 0);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

std::optional<double> doubleOf(const QString& text)
{
    bool ok = false;
    const double value = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <class F>
void guarded(F&& step)
{
    try {
        step();
    } catch (...) {
        // A single step that fails is passed over; the sequence goes on.
    }
}

// What the staff's transfer tells before the cause: the words of "Data Transfer Failed" in the cafe's language, as
// the cause is told in it.
QString transferFailedText()
{
    return QStringLiteral("Die Datenübertragung ist fehlgeschlagen.");
}

} // namespace

QString ClientSession::settingsWithoutDatabaseText()
{
    const QString file = QDir::toNativeSeparators(SettingsStore::fileOf(QString::fromLatin1(ClientApplication)));
    const QFileInfo info(file);
    const QString what = info.isFile() && info.isReadable()
        ? QStringLiteral("The client's settings file %1 names no database (DataBaseName in the section [General]).")
        : QStringLiteral("The client's settings file %1 cannot be read.");
    return what.arg(file) + QStringLiteral(" Please contact the Administrator.");
}

// A log-out on its way: what it books is the kept writes'; what follows it is the session's.
struct ClientSession::LogoutJob {
    quint64 serial = 0;
    std::shared_ptr<KeptWrites::LogOut> logOut = std::make_shared<KeptWrites::LogOut>();
    TelephoneMode mode = TelephoneMode::Own;
    bool missed = false; // a try did not land
    std::function<void(bool landed)> then;
};

ClientSession::ClientSession(ClientServices services, QString dataFolder)
    : m_services(services), m_dataFolder(std::move(dataFolder)), m_engine(m_state),
      m_local([this] { return m_state.getLocalDatabasePath(); }, services.clock),
      m_kept(KeptWrites::Where{services.clock, [this]() -> EngineCalls& { return calls(); },
          [this] { return m_state.getDataBaseName(); }, [this] { return getLocalComputerName(); },
          [this](std::chrono::milliseconds wait, std::function<void()> step) { after(wait, std::move(step)); }}),
      m_booking(services.clock, m_state, m_local, services.screens, services.telephone, m_kept.left(),
          MinuteBooking::Hooks{[this] { return isSessionRunning(); }, [this] { return m_serial; },
              [this](std::function<void(bool)> then) { return logOut(std::move(then)); },
              [this](const QString& key) { message(key); }, [this](const QString& key) { return builtInText(key); },
              [this](std::chrono::milliseconds wait, std::function<void()> step) { after(wait, std::move(step)); },
              [this](EngineCall call, std::function<void(std::exception_ptr)> then) {
                  engineCall(std::move(call), std::move(then));
              },
              [this] { checkScheduledShutdown(true); }, [this] { return getLocalComputerName(); },
              [this](const QString& text) { tellSessionEnded(text); }}),
      m_lockDown(services.platform, services.clock,
          [this](std::chrono::milliseconds wait, std::function<void()> step) { after(wait, std::move(step)); }),
      m_door(services.clock,
          // In the client's own settings, which the customer's user cannot write: a restart does not open the door.
          DoorDelay::Memory {QString::fromLatin1(ClientApplication), QStringLiteral("Door")})
{
    m_kept.setTryAgain([this] { tryAgain(); });
}

ClientSession::~ClientSession() = default;

EngineCalls& ClientSession::calls()
{
    static EngineCalls here;
    return m_services.engineCalls ? *m_services.engineCalls : here;
}

void ClientSession::engineCall(EngineCall call, std::function<void(std::exception_ptr)> then)
{
    auto failure = std::make_shared<std::exception_ptr>();
    calls().run([call = std::move(call), failure, db = m_state.getDataBaseName()] {
        try {
            call(*ClientEngine::createEngine(), db);
        } catch (...) {
            *failure = std::current_exception();
        }
    }, [failure, then = std::move(then)] { then(*failure); });
}

void ClientSession::after(std::chrono::milliseconds wait, std::function<void()> step)
{
    m_waits.remove_if([](const std::shared_ptr<Wait>& w) { return w->done; });
    auto entry = std::make_shared<Wait>();
    std::weak_ptr<Wait> weak = entry;
    entry->timer = m_services.clock.once(wait, [weak, step = std::move(step)] {
        step();
        if (auto self = weak.lock())
            self->done = true;
    });
    m_waits.push_back(entry);
}


QString ClientSession::builtInText(const QString& key) const
{
    const QStringList& table = m_state.getLanguageTable();
    const QString text = messageText(table, key);
    if (text != key)
        return text;
    // No table read (a server that did not answer at the start): the cafe's own language, German; a table without
    // the key (a cafe database made before the text): the English one an installation writes.
    return engine::builtInText(key, table.isEmpty());
}

void ClientSession::message(const QString& key)
{
    m_services.screens.showMessage(MessageRequest{key, true, false, QString()}, [](DialogAnswer) {});
}

void ClientSession::tellSessionEnded(const QString& text)
{
    // The dialog closes by itself; the customer who comes back to the lock, or stood at it while the log-out was
    // kept, still reads why his session ended.
    message(text);
    m_endedLine = text;
    const quint64 told = ++m_endedTold;
    guarded([&] { showLockLine(); });
    after(sessionEndedShown, [this, told] {
        if (told != m_endedTold || m_endedLine.isEmpty())
            return;
        m_endedLine.clear();
        guarded([&] { showLockLine(); });
    });
}

void ClientSession::showLockLine()
{
    QStringList lines;
    if (m_shown.outOfOrderLine)
        lines << builtInText(QStringLiteral("MSG_OUT_OF_ORDER"));
    if (!m_endedLine.isEmpty())
        lines << m_endedLine;
    m_services.screens.setLockMessage(lines.join(QStringLiteral("\n\n")));
}

TelephoneMode ClientSession::telephoneMode() const
{
    return MinuteBooking::telephoneMode();
}

// ---- Start-up, lock-down and shut-down ------------------------------------------------------------------------

void ClientSession::Main()
{
    guarded([&] { m_services.platform.startRunner(); });
    guarded([&] { m_state.setDataBaseName(sessionsettings::dataBaseName()); });
    guarded([&] { setLocalDatabasePath(); });
    guarded([&] {
        // The engine copies into an existing file only.
        const QString path = m_state.getLocalDatabasePath();
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            engine::Schema::createLocalDatabase(path);
        }
    });
    // Locked before anything waits on the database; the copy of the client's data and the screen saver's sites are
    // read beside the windows, and the login window comes once they are known.
    guarded([&] { lockWorkstation(); });
    enter(Phase::Starting);
    show(WorkstationPhase::screenOf(Phase::Starting));
    struct Start {
        bool copied = false;
        std::optional<QStringList> sites; // none when they could not be read
    };
    auto start = std::make_shared<Start>();
    calls().run([start, db = m_state.getDataBaseName(), local = m_state.getLocalDatabasePath()] {
        try {
            start->copied = ClientEngine::createEngine()->TransferClientData(db, local);
        } catch (...) {
            start->copied = false;
        }
        try {
            start->sites = ClientEngine::createEngine()->getScreenSaverSites(db, 0);
        } catch (...) {
            start->sites.reset();
        }
    }, [this, start] { started(start->copied, start->sites); });
}

void ClientSession::started(bool copied, const std::optional<QStringList>& sites)
{
    guarded([&] {
        if (copied) {
            setClockFromLocalDatabase();
            return;
        }
        // No table is read yet: the text as it stands in English while the server answers (its table could be read),
        // in the cafe's own language only when it does not.
        const QString key = QStringLiteral("MSG_TRANSFER_FAILED");
        const QString text = m_state.getDataBaseName().trimmed().isEmpty() ? settingsWithoutDatabaseText()
            : !m_state.getLanguageTable().isEmpty()                        ? builtInText(key)
                                                                           : engine::builtInText(key, !sites);
        m_services.screens.showError(ErrorRequest{text, false, true, true}, [] {});
    });
    if (!sites)
        m_state.setEngineError(true);
    guarded([&] { m_state.setScreenSaverSites(sites.value_or(QStringList())); });
    guarded([&] { m_services.screens.setScreenBlockerMode(hasEnabledScreenSaverSites()); });
    enter(Phase::Clearing);
    endCustomerPrograms();
}

void ClientSession::enter(Phase to)
{
    const Phase from = m_phase.phase();
    if (from == to)
        return;
    if (!m_phase.moveTo(to)) {
        qWarning("The workstation does not go from %s to %s.", qPrintable(WorkstationPhase::nameOf(from)),
            qPrintable(WorkstationPhase::nameOf(to)));
        return;
    }
    show(WorkstationPhase::screenOf(to));
}

void ClientSession::show(const WorkstationPhase::Screen& now)
{
    // What comes first, then what goes: nothing of the desktop shows in between.
    const WorkstationPhase::Screen was = std::exchange(m_shown, now);
    ClientScreens& screens = m_services.screens;
    if (!was.lock && now.lock)
        guarded([&] { screens.showScreenBlocker(); });
    if (was.outOfOrderLine != now.outOfOrderLine)
        guarded([&] { showLockLine(); });
    if (!was.userWindow && now.userWindow)
        screens.showUserWindow();
    if (was.userWindow && !now.userWindow)
        guarded([&] { screens.hideUserWindow(); });
    if (was.lock && !now.lock)
        guarded([&] { screens.hideScreenBlocker(); });
    if (was.loginWindow && !now.loginWindow)
        guarded([&] { screens.hideLoginWindow(); });
    if (!was.loginWindow && now.loginWindow)
        guarded([&] { screens.showLoginWindow(); });
}

bool ClientSession::mayClose() const
{
    return !m_phase.is(Phase::CustomerSession) && !m_logout;
}

void ClientSession::endCustomerPrograms()
{
    // Nothing the customer started may listen to the next login's keys, nor may the next customer meet what he
    // left: the login window takes input only once all of it is gone.
    ++m_endsPending;
    const quint64 serial = m_serial;
    auto pending = std::make_shared<bool>(true);
    const auto answered = [this, serial, pending](bool putBack) {
        if (!std::exchange(*pending, false))
            return;
        customerProgramsEnded(serial, putBack);
    };
    try {
        m_services.platform.endCustomerPrograms(answered);
    } catch (...) {
        answered(false);
    }
}

void ClientSession::customerProgramsEnded(quint64 serial, bool putBack)
{
    --m_endsPending;
    // A session that began meanwhile belongs to the next customer; its own end puts the desktop back again.
    if (m_phase.is(Phase::CustomerSession) || serial != m_serial)
        return;
    judge(putBack);
    m_kept.close(mayClose(), [this, serial, putBack](bool closed, EngineFailure) {
        if (!closed)
            m_kept.retryLater();
        if (m_phase.is(Phase::CustomerSession) || serial != m_serial || !putBack)
            return;
        if (judge(true))
            return;
        // A log-out on its way may not land: the login window waits for it.
        if (m_endsPending > 0 || m_logout)
            return;
        m_kept.tellCounter(false);
        if (m_phase.is(Phase::Clearing) || m_phase.is(Phase::OutOfOrder))
            enter(Phase::Locked);
    });
}

bool ClientSession::judge(bool putBack)
{
    // The one way out of order: a desktop not put back (or not started), or a customer's session whose log-out has
    // not landed (kept, or on its way after a try that did not land). Anything else left open keeps only the
    // customers' logins out until it is closed.
    if (putBack && !m_kept.left().kept() && !(m_logout && m_logout->missed))
        return false;
    outOfOrder();
    return true;
}

void ClientSession::outOfOrder()
{
    // The login window never shows on a desktop that was not put back; the lock says why, and the counter sees it.
    if (!m_phase.is(Phase::OutOfOrder)) {
        enter(Phase::OutOfOrder);
        m_kept.tellCounter(true);
        m_kept.retryFromFirst();
        return;
    }
    m_kept.tellCounter(true);
    m_kept.retryLater();
}

void ClientSession::tryAgain()
{
    // Out of order, the tries end the customer's programs again, and their close flushes what is kept.
    if (m_phase.is(Phase::OutOfOrder)) {
        endCustomerPrograms();
        return;
    }
    m_kept.flush(mayClose());
}

void ClientSession::lockWorkstation() { m_lockDown.lockWorkstation(); }
void ClientSession::unlockWorkstation() { m_lockDown.unlockWorkstation(); }
void ClientSession::terminateClient(bool shutDown, int mode) { m_lockDown.terminateClient(shutDown, mode); }
void ClientSession::shutdownWindows(int mode) { m_lockDown.shutdownWindows(mode); }
void ClientSession::endAllBrowserInstances(std::function<void()> done)
{
    m_lockDown.endAllBrowserInstances(std::move(done));
}

bool ClientSession::hasEnabledScreenSaverSites()
{
    const QStringList sites = m_state.getScreenSaverSites();
    if (sites.isEmpty())
        return false;
    int disabled = 0;
    for (const QString& site : sites) {
        const QStringList fields = RecordString::split(site);
        if (fields.size() < 5)
            return false;
        bool ok = false;
        const bool enabled = Regional::parseBool(fields.at(4).trimmed(), &ok);
        if (!ok)
            return false;
        if (!enabled)
            ++disabled;
    }
    return disabled < sites.size();
}

void ClientSession::endBySignal()
{
    if (m_ending)
        return;
    m_ending = true;
    endAfterLogout();
}

void ClientSession::endAfterLogout()
{
    // A customer who logged in while the logout waited for the engine is logged out too.
    if (doLogout([this] { endAfterLogout(); }))
        return;
    unlockWorkstation();
    m_services.platform.quit();
}

// ---- Session state utilities -----------------------------------------------------------------------------------

QString ClientSession::getLocalComputerName()
{
    try {
        return m_services.platform.computerName();
    } catch (...) {
        return {};
    }
}

void ClientSession::setLocalDatabasePath()
{
    m_state.setLocalDatabasePath(QDir(m_dataFolder).filePath(QStringLiteral("Local.mdb")));
}

void ClientSession::setTopMost(ClientWindow window, bool onTop)
{
    guarded([&] { m_services.screens.setTopMost(window, onTop); });
}

void ClientSession::loadLanguage(const QString& language, std::function<void(std::exception_ptr)> then)
{
    auto table = std::make_shared<QStringList>();
    engineCall([table, language](WorkstationDataAccess& engine, const QString& db) {
        *table = engine.getLanguage(db, language);
    }, [this, table, then = std::move(then)](std::exception_ptr failure) {
        if (failure)
            m_state.setEngineFailure(ClientEngine::failureOf(failure));
        // A language the table does not know (a name typed into the box) keeps the texts shown, rather than leave
        // every window and message showing its bare key; so does a read that failed.
        if (!table->isEmpty())
            m_state.setLanguageTable(std::move(*table));
        if (then)
            then(failure);
    });
}

void ClientSession::showPrefixList()
{
    // Read beside the windows; a list that cannot be read shows empty.
    auto prefixes = std::make_shared<ResultTable>();
    calls().run([prefixes, db = sessionsettings::dataBaseName()] {
        try {
            ClientEngine::createEngine()->getPrefixListForClientInfo(*prefixes, db);
        } catch (...) {
            *prefixes = ResultTable();
        }
    }, [this, prefixes] { guarded([&] { m_services.screens.showPrefixList(*prefixes); }); });
}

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
    enter(Phase::Locked);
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
    // One login at a time, and only where the login window is (or before the start has shown it).
    if (!m_phase.is(Phase::Locked) && !m_phase.is(Phase::Starting))
        return;
    // The next customer has the login window: the last one's end is not his.
    if (!std::exchange(m_endedLine, QString()).isEmpty())
        guarded([&] { showLockLine(); });
    enter(Phase::LoggingIn);
    try {
        const QString computer = getLocalComputerName();
        auto answered = [this, userName](const QString& result) { loginAnswered(userName, result); };
        // This computer's own session left open (a log-out that did not land, a login whose COMMIT came after its
        // answer was lost) never refuses the login: it is closed first, and while that fails nobody logs in here.
        m_kept.left().owe();
        m_kept.close(mayClose(), [this, userName, password, computer, answered](bool closed, EngineFailure failure) {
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
        parseLoginFields(result);
        login = LoginValues{m_state.getAccountID(), m_state.getComputerID(), m_state.getAccountBalance(),
            m_state.getLoginDate()};
        accepted = true;
        // A session without its row could book its log-out nowhere: the account is logged out again.
        if (m_state.getSessionRow() <= 0)
            throw std::runtime_error("The login answered no session row.");
        m_door.opened();
        // The session begins only on a desktop that started: the lock stays up until then.
        m_services.platform.customerSessionBegins([this, userName, login, offerApplied](bool begun) {
            if (!begun) {
                desktopNotStarted(login);
                return;
            }
            try {
                sessionBegins(userName, login, offerApplied);
            } catch (...) {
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
    const quint64 serial = ++m_serial;
    m_state.setLoginName(userName);
    ClientScreens& screens = m_services.screens;
    // The user window comes before the lock goes.
    enter(Phase::CustomerSession);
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
    judge(false);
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
        if (!failure) {
            guarded([&] { atLogin ? print.applyPrintManagement(*management) : print.printManagementRead(*management); });
            return;
        }
        if (atLogin) {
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
    const bool wasRunning = isSessionRunning();
    m_booking.stop();
    // The customer's desktop may have started: it ends as at any session's end before the login window shows.
    enter(wasRunning ? Phase::Clearing : Phase::Locked);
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
    parseLoginFields(loginResult);
    m_services.screens.showUserWindow();
}

void ClientSession::parseLoginFields(const QString& loginResult)
{
    QString rest = loginResult;
    QStringList fields;
    for (int i = 1; i <= 13; ++i) {
        const qsizetype at = rest.indexOf(RecordString::separator());
        if (at < 0) {
            fields << rest;
            rest.clear();
        } else {
            fields << rest.left(at);
            rest = rest.mid(at + 1);
        }
    }
    fields << rest;

    m_state.setLastName(fields.at(0));
    m_state.setFirstName(fields.at(1));
    if (auto v = longOf(fields.at(2)))
        m_state.setAccountID(*v);
    {
        bool ok = false;
        const bool allow = Regional::parseBool(fields.at(3).trimmed(), &ok);
        if (ok)
            m_state.setAllowPhoneCalls(allow);
    }
    if (auto v = longOf(fields.at(4)))
        m_state.setUserID(*v);
    // Types are compared in their one spelling, whatever letters a row was stored with ("Dynamic").
    m_state.setAccountType(fields.at(5).toUpper());
    if (auto v = doubleOf(fields.at(6)))
        m_state.setAccountRate(*v);
    if (auto v = doubleOf(fields.at(7)))
        m_state.setAccountBalance(*v);
    m_state.setLoginDate(fields.at(8));
    if (auto v = longOf(fields.at(9)))
        m_state.setComputerID(*v);
    if (auto v = doubleOf(fields.at(12)))
        m_state.setCafeRate(*v);
    const std::optional<qint32> row = longOf(fields.at(13));
    m_state.setSessionRow(row && *row > 0 ? *row : 0);
}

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
    job->serial = m_serial;
    job->logOut->accountID = m_state.getAccountID();
    job->logOut->computerID = m_state.getComputerID();
    job->logOut->sessionRow = m_state.getSessionRow();
    job->mode = telephoneMode();
    job->then = std::move(then);
    m_logout = job;
    guarded([&] { screens.hidePhoneWindow(); });
    guarded([&] { screens.hidePrefixList(); });
    enter(Phase::LoggingOut);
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
    const auto missed = [this, job] {
        job->missed = true;
        if (m_logout == job)
            judge(true);
    };
    m_kept.logOut(job->logOut, waitFirst, retryWait, missed,
        [this, job](const KeptWrites::LogOut&) { logoutFinish(job); });
    // So does a try that has not answered within the retry's wait: the lock never stands blank over a stall.
    after(retryWait, [job, missed] {
        if (!job->missed)
            missed();
    });
}

void ClientSession::logoutFinish(const std::shared_ptr<LogoutJob>& job)
{
    const KeptWrites::LogOut& logOut = *job->logOut;
    if (m_logout == job)
        m_logout.reset();
    if (logOut.landed && job->serial == m_serial)
        m_state.setAccountBalance(logOut.balance);
    if (!logOut.landed)
        m_state.setEngineFailure(logOut.failure);
    if (!logOut.landed || logOut.cafeRateFailed)
        m_state.setEngineError(true);
    unlockWorkstation();
    lockWorkstation();
    // A desktop not put back meanwhile took the workstation out of order already.
    if (m_phase.is(Phase::LoggingOut))
        enter(Phase::Clearing);
    if (!logOut.landed) {
        // From now until the log-out lands the lock says the computer is out of order, and the customer learns why.
        judge(true);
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

// ---- Accounting ------------------------------------------------------------------------------------------------

bool ClientSession::accountingTimerRunning() const { return m_booking.accountingTimerRunning(); }
bool ClientSession::secondsTimerRunning() const { return m_booking.secondsTimerRunning(); }
void ClientSession::accountingTick() { m_booking.accountingTick(); }
void ClientSession::secondsTick() { m_booking.secondsTick(); }
void ClientSession::sessionCheckTick() { m_booking.sessionCheckTick(); }
void ClientSession::accountFlatStep(std::function<void()> then) { m_booking.accountFlatStep(std::move(then)); }
void ClientSession::accountDynamicStep(std::function<void()> then) { m_booking.accountDynamicStep(std::move(then)); }
void ClientSession::updateAccount(double amount, bool retry, std::function<void()> then)
{
    m_booking.updateAccount(amount, retry, std::move(then));
}
int ClientSession::getRemainingMinutes() { return m_booking.getRemainingMinutes(); }
QString ClientSession::getRemainingTimeText() { return m_booking.getRemainingTimeText(); }
QString ClientSession::showRemainingTime() { return m_booking.showRemainingTime(); }

// ---- Local configuration ---------------------------------------------------------------------------------------

void ClientSession::setClockFromLocalDatabase()
{
    if (const auto time = m_local.systemDate())
        guarded([&] { m_services.platform.setSystemDateTime(*time); });
}

void ClientSession::checkScheduledShutdown(bool sessionRunning)
{
    const auto shutDown = m_local.scheduledShutDown();
    if (!shutDown)
        return;
    // Whole minutes of the day, counted around midnight.
    const QTime now = m_services.clock.now().time();
    const int nowMinute = now.hour() * 60 + now.minute();
    const int atMinute = shutDown->at.hour() * 60 + shutDown->at.minute();
    const int ahead = ((atMinute - nowMinute) % 1440 + 1440) % 1440;
    if (ahead == 5 && !m_local.isShutDownWarningShown()) {
        m_local.setShutDownWarningShown(true);
        message(shutDown->warning);
    }
    if (ahead <= 1 || ahead == 1439) {
        const int option = shutDown->option;
        auto terminate = [this, option] { terminateClient(true, option); };
        if (!(sessionRunning && doLogout(terminate)))
            terminate();
    }
}

void ClientSession::transferClientSettings(std::function<void()> done)
{
    engineCall([local = m_state.getLocalDatabasePath()](WorkstationDataAccess& engine, const QString& db) {
        engine.TransferClientData(db, local);
    }, [this, done = std::move(done)](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            guarded([&] {
                m_services.screens.showError(
                    ErrorRequest{m_engine.failureText(e, transferFailedText()), false, false, false}, [] {});
            });
        } catch (...) {
        }
        if (done)
            done();
    });
}

} // namespace cafe::client
