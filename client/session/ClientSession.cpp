/*
 * Brings the workstation up locked, carries out the moves its phase decides, and takes it down
 * again. Main sets the database name and the local path, locks, and then sends two database reads
 * to the engine calls; their answers arrive together in started, which may go on to end the
 * customer's programs. Such answers are put to m_phase, which hands back a move, and apply turns
 * that into windows, words to the counter and retries. Serials taken when a step is asked for let
 * an answer that comes too late be dropped. Booking, settings reads and the lock-down are passed
 * on to the members that hold them, which reach back through the lambdas given to them here.
 */
#include "client/session/ClientSession.h"

#include "client/core/ClientSettings.h"
#include "client/core/LanguageTable.h"
#include "client/session/SessionSettings.h"
#include "client/session/SessionSteps.h"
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

// The parts get lambdas, not values, for what is settled later: the local path and the database
// name are empty until Main sets them, and are asked for anew at each use. The order of the
// members in the class matters too: m_kept must stand before m_booking, which takes m_kept.left()
// while it is being built.
ClientSession::ClientSession(ClientServices services, QString dataFolder)
    : m_services(services), m_dataFolder(std::move(dataFolder)), m_engine(m_state),
      m_local([this] { return m_state.getLocalDatabasePath(); }, services.clock),
      m_reads(SettingsReads::Where{m_state, m_engine, m_local, services.screens, services.platform,
          [this]() -> EngineCalls& { return calls(); },
          [this](EngineCall call, std::function<void(std::exception_ptr)> then) {
              engineCall(std::move(call), std::move(then));
          }}),
      m_windows(services.screens, [this] { return builtInText(QStringLiteral("MSG_OUT_OF_ORDER")); }),
      m_kept(KeptWrites::Where{services.clock, [this]() -> EngineCalls& { return calls(); },
          [this] { return m_state.getDataBaseName(); }, [this] { return getLocalComputerName(); },
          [this](std::chrono::milliseconds wait, std::function<void()> step) { after(wait, std::move(step)); }}),
      m_booking(services.clock, m_state, m_local, services.screens, services.telephone, m_kept.left(),
          MinuteBooking::Hooks{[this] { return isSessionRunning(); }, [this] { return m_phase.session(); },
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

// Adds up three separate counts, so the sum tells that a forbidden move happened but not in which
// part.
int ClientSession::faults() const
{
    return m_phase.faults() + m_booking.phase().faults() + m_kept.phase().faults();
}

EngineCalls& ClientSession::calls()
{
    // One fallback for the whole process: every session given no engine calls of its own shares
    // it.
    static EngineCalls here;
    return m_services.engineCalls ? *m_services.engineCalls : here;
}

void ClientSession::engineCall(EngineCall call, std::function<void(std::exception_ptr)> then)
{
    // An exception cannot pass from the call to `then` by itself, so it travels in this shared
    // slot, which stays null when the call went through. The database name is copied while asking,
    // so the call never reads m_state from where it runs.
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
    // Timers that have run are cleared away here, at the next wait, and not from their own
    // callback, which would destroy a timer while it is still running.
    m_waits.remove_if([](const std::shared_ptr<Wait>& w) { return w->done; });
    auto entry = std::make_shared<Wait>();
    // The entry owns the timer, so a callback holding the entry by a shared pointer could keep
    // both alive in a circle.
    std::weak_ptr<Wait> weak = entry;
    entry->timer = m_services.clock.once(wait, [weak, step = std::move(step)] {
        // The entry is marked done only after the step: a step that asks for another wait sweeps
        // the list while this timer is still running, and must not remove it. The lock afterwards
        // covers an entry that went away during the step.
        step();
        if (auto self = weak.lock())
            self->done = true;
    });
    m_waits.push_back(entry);
}


QString ClientSession::builtInText(const QString& key) const { return m_reads.builtInText(key); }
bool ClientSession::hasEnabledScreenSaverSites() { return m_reads.hasEnabledScreenSaverSites(); }
QString ClientSession::settingsWithoutDatabaseText() { return SettingsReads::settingsWithoutDatabaseText(); }

void ClientSession::message(const QString& key)
{
    // OK is the only button, and the answer is dropped; whatever follows a message does not wait
    // for it.
    m_services.screens.showMessage(MessageRequest{key, true, false, QString()}, [](DialogAnswer) {});
}

void ClientSession::tellSessionEnded(const QString& text)
{
    // The dialog closes by itself; the customer who comes back to the lock, or stood at it while the log-out was
    // kept, still reads why his session ended.
    message(text);
    m_windows.tellEnded(text);
    // The number keeps an older timer from wiping a newer text. Told at minute 0 (number 1) and
    // again at minute 4 (number 2), the timer at minute 10 finds 1 against 2 and leaves the text;
    // the one at minute 14 clears it.
    const quint64 told = ++m_endedTold;
    after(sessionEndedShown, [this, told] {
        if (told == m_endedTold)
            m_windows.tellEnded(QString());
    });
}

TelephoneMode ClientSession::telephoneMode() const
{
    return MinuteBooking::telephoneMode();
}

// ---- Start-up, lock-down and shut-down ------------------------------------------------------------------------

void ClientSession::Main()
{
    guarded([&] { m_services.platform.startRunner(); });
    // The name and the path have to be in m_state before the file check and the reads below, which
    // use both.
    guarded([&] { m_state.setDataBaseName(sessionsettings::dataBaseName()); });
    guarded([&] { setLocalDatabasePath(); });
    guarded([&] {
        // The engine copies into an existing file only.
        const QString path = m_state.getLocalDatabasePath();
        // Only a missing file is created, so a Local.mdb from an earlier run keeps its contents
        // for when the server does not answer. The folder comes first, as it may be missing too.
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            engine::Schema::createLocalDatabase(path);
        }
    });
    // Locked before anything waits on the database; the copy of the client's data and the screen saver's sites are
    // read beside the windows, and the login window comes once they are known.
    guarded([&] { lockWorkstation(); });
    apply(m_phase.started());
    struct Start {
        bool copied = false;
        std::optional<QStringList> sites; // none when they could not be read
    };
    // Shared by the two functions below: the first fills it, the second reads it once the first is
    // over.
    auto start = std::make_shared<Start>();
    calls().run([start, db = m_state.getDataBaseName(), local = m_state.getLocalDatabasePath()] {
        try {
            start->copied = ClientEngine::createEngine()->TransferClientData(db, local);
        } catch (...) {
            start->copied = false;
        }
        // Tried on its own, so a failed copy does not cost the sites. An empty list means the read
        // went through and found none; no list at all means it failed, and started tells the two
        // apart.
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
        // A name of nothing but blanks counts as no database, and that is checked first. Without a
        // language table, sites that were read pass false as the second argument, and sites that
        // were not pass true.
        const QString text = m_state.getDataBaseName().trimmed().isEmpty() ? settingsWithoutDatabaseText()
            : !m_state.getLanguageTable().isEmpty()                        ? builtInText(key)
                                                                           : engine::builtInText(key, !sites);
        // Not modal, left open by the count-down, and at the top edge, so the start goes on behind
        // it.
        m_services.screens.showError(ErrorRequest{text, false, true, true}, [] {});
    });
    // Only the sites decide the engine error here: a failed copy alone shows its window but does
    // not set it.
    if (!sites)
        m_state.setEngineError(true);
    // A failed read stores an empty list, and the blocker's mode is chosen only after the sites
    // are stored.
    guarded([&] { m_state.setScreenSaverSites(sites.value_or(QStringList())); });
    guarded([&] { m_services.screens.setScreenBlockerMode(hasEnabledScreenSaverSites()); });
    WorkstationPhase::Move move;
    // The move is applied first, whatever the answer; the customer's programs are ended only when
    // the phase asks for it.
    const bool clear = m_phase.startRead(&move);
    apply(move);
    if (clear)
        endCustomerPrograms();
}

void ClientSession::apply(const WorkstationPhase::Move& move)
{
    if (move.tellInUse)
        m_kept.tellCounter(false);
    // The second argument is true only on a real change into the customer's session, not when a
    // move starts and ends there. In that case a window failure is raised from here, and the words
    // and retries below are then not reached.
    m_windows.follow(m_phase.screen(), move.from != move.to && move.to == Phase::CustomerSession);
    if (move.tellOutOfOrder)
        m_kept.tellCounter(true);
    if (move.retryFromFirst)
        m_kept.retryFromFirst();
    if (move.retryLater)
        m_kept.retryLater();
}

void ClientSession::endCustomerPrograms()
{
    // Nothing the customer started may listen to the next login's keys, nor may the next customer meet what he
    // left: the login window takes input only once all of it is gone.
    const quint64 serial = m_phase.endsAsked();
    // Lets one answer through. A platform that answers and then throws would otherwise be counted
    // twice, the second time as a failure from the catch below.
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
    WorkstationPhase::Move move;
    if (m_phase.programsEnded(serial, putBack, m_kept.left().kept(), &move) == WorkstationPhase::Ended::Late)
        return;
    // The move is applied before the close is asked for, since the close may wait on the database.
    // What is kept is asked for again in the answer, because the close can change it.
    apply(move);
    m_kept.close(m_phase.mayClose(), [this, serial, putBack](bool closed, EngineFailure) {
        // A close that failed is tried again even when the phase finds the answer late, because
        // what was left open still has to be closed.
        if (!closed)
            m_kept.retryLater();
        WorkstationPhase::Move move;
        if (m_phase.leftClosed(serial, putBack, m_kept.left().kept(), &move) != WorkstationPhase::Closed::Late)
            apply(move);
    });
}

void ClientSession::tryAgain()
{
    // Out of order, the tries end the customer's programs again, and their close flushes what is kept.
    if (m_phase.retryEndsPrograms()) {
        endCustomerPrograms();
        return;
    }
    // Reached only when the phase does not want the programs ended again; mayClose tells the flush
    // whether it may also close what is left.
    m_kept.flush(m_phase.mayClose());
}

void ClientSession::lockWorkstation() { m_lockDown.lockWorkstation(); }
void ClientSession::unlockWorkstation() { m_lockDown.unlockWorkstation(); }
void ClientSession::terminateClient(bool shutDown, int mode) { m_lockDown.terminateClient(shutDown, mode); }
void ClientSession::shutdownWindows(int mode) { m_lockDown.shutdownWindows(mode); }
void ClientSession::endAllBrowserInstances(std::function<void()> done)
{
    m_lockDown.endAllBrowserInstances(std::move(done));
}

void ClientSession::endBySignal()
{
    if (m_phase.quitAsked())
        endAfterLogout();
}

// Calls itself until no session runs: doLogout returns true when it started a logout, and this
// method runs again once that has finished. When it returns false, the way to the end is free.
void ClientSession::endAfterLogout()
{
    // A customer who logged in while the logout waited for the engine is logged out too.
    if (doLogout([this] { endAfterLogout(); }))
        return;
    // Before quit, which ends the program at once and leaves no later chance to unlock.
    unlockWorkstation();
    m_services.platform.quit();
}

// ---- Session state utilities -----------------------------------------------------------------------------------

QString ClientSession::getLocalComputerName()
{
    try {
        return m_services.platform.computerName();
    } catch (...) {
        // A name that cannot be read becomes an empty string, so callers get no exception but have
        // to reckon with an empty name.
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
    m_reads.loadLanguage(language, std::move(then));
}

void ClientSession::showPrefixList() { m_reads.showPrefixList(); }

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

void ClientSession::setClockFromLocalDatabase() { m_reads.setClockFromLocalDatabase(); }

void ClientSession::checkScheduledShutdown(bool sessionRunning)
{
    const auto shutDown = m_local.scheduledShutDown();
    if (!shutDown)
        return;
    // Whole minutes of the day, counted around midnight.
    const QTime now = m_services.clock.now().time();
    const int nowMinute = now.hour() * 60 + now.minute();
    const int atMinute = shutDown->at.hour() * 60 + shutDown->at.minute();
    // Minutes from now until the shut-down, always 0 to 1439. At 23:58 (1438) with the shut-down
    // at 00:03 (3), the difference is -1435, whose remainder stays negative in C++; adding 1440
    // gives 5. The last remainder brings a sum of 1440 or more back into the day.
    const int ahead = ((atMinute - nowMinute) % 1440 + 1440) % 1440;
    // Only the minute exactly five ahead warns, and the flag keeps further checks within that
    // minute from repeating it.
    if (ahead == 5 && !m_local.isShutDownWarningShown()) {
        m_local.setShutDownWarningShown(true);
        message(shutDown->warning);
    }
    // Three minutes count as due: the one before, the minute itself, and the one after, which
    // comes out as 1439 (shut-down at 00:00, now 00:01). A check that comes slightly early or late
    // still meets one of them.
    if (ahead <= 1 || ahead == 1439) {
        const int option = shutDown->option;
        auto terminate = [this, option] { terminateClient(true, option); };
        // With a session running, the shut-down waits as the logout's continuation. It runs right
        // here when no session is said to run, or when doLogout finds none and returns false, so
        // it is not lost either way.
        if (!(sessionRunning && doLogout(terminate)))
            terminate();
    }
}

void ClientSession::transferClientSettings(std::function<void()> done)
{
    m_reads.transferClientSettings(std::move(done));
}

} // namespace cafe::client
