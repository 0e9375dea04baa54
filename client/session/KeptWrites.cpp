#include "client/session/KeptWrites.h"

#include "client/core/ClientSettings.h"
#include "client/session/ClientEngine.h"
#include "common/SettingsStore.h"

#include <algorithm>

namespace cafe::client {
namespace {

// The client's note that its word "out of order" may stand at the counter: a client started again takes it back.
const QString outOfOrderSection = QStringLiteral("Workstation");
const QString outOfOrderKey = QStringLiteral("OutOfOrder");

bool toldOutOfOrder()
{
    return SettingsStore::readSetting(QString::fromLatin1(ClientApplication), outOfOrderSection, outOfOrderKey)
        == QLatin1String("1");
}

bool noteToldOutOfOrder(bool told)
{
    return SettingsStore::saveSetting(QString::fromLatin1(ClientApplication), outOfOrderSection, outOfOrderKey,
        told ? QStringLiteral("1") : QString());
}

template <class F>
void tryStep(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

KeptWrites::KeptWrites(Where where) : m_where(std::move(where))
{
    m_retry = m_where.clock.once(m_wait, [this] {
        m_retry->stop();
        if (m_tryAgain)
            m_tryAgain();
        else
            flush(true);
    });
    m_retry->stop();
}

KeptWrites::~KeptWrites() = default;

void KeptWrites::close(bool mayClose, Closed done)
{
    switch (m_phase.closeAsked(mayClose, m_left.owed() || m_left.unsaved())) {
    case KeptPhase::CloseStep::AnswerNow:
        done(!m_left.owed(), EngineFailure::None);
        return;
    case KeptPhase::CloseStep::Wait:
        m_closeWaiters.push_back(std::move(done));
        return;
    case KeptPhase::CloseStep::Start:
        m_closeWaiters.push_back(std::move(done));
        break;
    }
    auto owed = std::make_shared<std::vector<LeftSessionClose::Owed>>(m_left.toBook());
    auto landed = std::make_shared<bool>(false);
    auto failure = std::make_shared<EngineFailure>(EngineFailure::None);
    m_where.calls().run([owed, landed, failure, db = m_where.database(), computer = m_where.computer()] {
        try {
            LeftSessionClose::book(*ClientEngine::createEngine(), db, computer, *owed);
            *landed = true;
        } catch (...) {
            *failure = ClientEngine::failureOf(std::current_exception());
        }
    }, [this, owed, landed, failure] {
        m_phase.closeAnswered();
        if (*landed) {
            tryStep([&] { m_left.booked(*owed); });
            // The loop starts from its first wait once nothing is left for it.
            if (!m_left.unsaved() && !retryDue())
                m_wait = firstWait;
        }
        // Notes the settings did not take stand in memory; the close is tried again until they do, but it keeps
        // no login away: each books only on its own session.
        const bool closed = *landed && !m_left.owed();
        if (closed && m_left.unsaved())
            retryLater();
        for (auto& waiter : std::exchange(m_closeWaiters, {}))
            waiter(closed, *failure);
    });
}

void KeptWrites::logOut(std::shared_ptr<LogOut> logOut, bool waitFirst, std::chrono::milliseconds again,
    std::function<void()> missed, std::function<void(const LogOut&)> done)
{
    std::vector<LeftSessionClose::Owed> noted;
    if (logOut->unanswered)
        noted.push_back(*logOut->unanswered);
    noted.push_back({logOut->accountID, logOut->computerID, logOut->sessionRow, logOut->key, logOut->cost});
    tryStep([&] { m_left.keepOnItsWay(noted); });
    if (waitFirst)
        m_where.after(again,
            [this, logOut, noted, again, missed, done] { tryLogOut(logOut, noted, 1, again, missed, done); });
    else
        tryLogOut(logOut, std::move(noted), 2, again, std::move(missed), std::move(done));
}

void KeptWrites::tryLogOut(const std::shared_ptr<LogOut>& logOut, std::vector<LeftSessionClose::Owed> noted,
    int tries, std::chrono::milliseconds again, std::function<void()> missed, std::function<void(const LogOut&)> done)
{
    m_where.calls().run([logOut, db = m_where.database()] { logOutCalls(*logOut, db); },
        [this, logOut, noted = std::move(noted), tries, again, missed = std::move(missed), done = std::move(done)] {
            if (!logOut->landed && tries < 2) {
                m_where.after(again, [this, logOut, noted, again, missed, done] {
                    tryLogOut(logOut, noted, 2, again, missed, done);
                });
                if (missed)
                    missed();
                return;
            }
            // Kept until it lands, across a restart too: the session is closed at its last booked minute, and what
            // it still owes is booked under its keys, once.
            if (logOut->landed)
                tryStep([&] { m_left.gone(noted); });
            else
                tryStep([&] { m_left.keep(noted); });
            done(*logOut);
        });
}

void KeptWrites::logOutCalls(LogOut& logOut, const QString& db)
{
    // The call money is booked by difference with the session's end, under the log-out's own key: a top-up made at
    // the counter since the last minute stays, and a retry after a lost answer books nothing again.
    try {
        auto engine = ClientEngine::createEngine();
        // A booking whose answer was lost goes again with the call money it took, under its own key: that money is
        // booked only if the booking was not made, and the minute stays unbooked as after any failed booking.
        if (logOut.unanswered) {
            const LeftSessionClose::Owed& u = *logOut.unanswered;
            engine->bookOwed(db, u.accountID, u.computerID, u.sessionRow, u.amount, u.key);
            logOut.unanswered.reset();
        }
        logOut.balance = engine->bookAndLogout(
            db, logOut.accountID, logOut.computerID, logOut.sessionRow, logOut.cost, logOut.key);
        logOut.landed = true;
        logOut.failure = EngineFailure::None;
    } catch (...) {
        logOut.landed = false;
        logOut.failure = ClientEngine::failureOf(std::current_exception());
    }
    try {
        ClientEngine::createEngine()->setCafeRate(db);
        logOut.cafeRateFailed = false;
    } catch (...) {
        logOut.cafeRateFailed = true;
    }
    try {
        logOut.screenSaverSites = ClientEngine::createEngine()->getScreenSaverSites(db, 0);
    } catch (...) {
        logOut.screenSaverSites.reset();
    }
}

bool KeptWrites::outOfOrderTold()
{
    if (const auto unsaved = m_phase.noteUnsaved())
        m_phase.noteWritten(*unsaved, noteToldOutOfOrder(*unsaved));
    const auto unsaved = m_phase.noteUnsaved();
    return unsaved ? *unsaved : toldOutOfOrder();
}

void KeptWrites::noteOutOfOrderTold(bool told)
{
    // A word the settings do not take stands in memory and is written again at the next look: a computer this
    // client took out of use is never left so because the settings forgot it.
    const bool taken = noteToldOutOfOrder(told);
    m_phase.noteWritten(told, taken);
    if (!taken) {
        qWarning("The client's settings do not take whether this computer was taken out of use.");
    }
}

void KeptWrites::tellCounter(bool outOfOrder)
{
    // The word is the client's own, apart from the staff's switch and the runner's word. The note, kept across a
    // restart, is made before the word is sent and dropped once its taking back landed.
    if (!m_phase.tell(outOfOrder, [this] { return outOfOrderTold(); }))
        return;
    if (outOfOrder)
        noteOutOfOrderTold(true);
    auto landed = std::make_shared<bool>(false);
    m_where.calls().run([landed, outOfOrder, computer = m_where.computer()] {
        *landed = ClientEngine::setComputerInOrder(computer, !outOfOrder, OutOfOrderBy::Client);
    }, [this, landed, outOfOrder] {
        switch (m_phase.answered(outOfOrder, *landed)) {
        case KeptPhase::Answer::Retry:
            retryLater();
            break;
        case KeptPhase::Answer::TakeNoteBack:
            noteOutOfOrderTold(false);
            break;
        case KeptPhase::Answer::Late:
        case KeptPhase::Answer::Landed:
            break;
        }
    });
}

void KeptWrites::retryLater()
{
    if (m_retry->isEnabled())
        return;
    m_retry->setInterval(m_wait);
    m_retry->start();
    m_wait = std::min(m_wait * 2, longestWait);
}

void KeptWrites::retryFromFirst()
{
    m_retry->stop();
    m_wait = firstWait;
    retryLater();
}

bool KeptWrites::retryDue() const
{
    return m_retry->isEnabled();
}

void KeptWrites::flush(bool mayClose)
{
    if (m_left.owed() || m_left.unsaved()) {
        close(mayClose, [this](bool closed, EngineFailure) {
            if (!closed)
                retryLater();
            if (const auto unsaid = m_phase.unsaid(); closed && unsaid)
                tellCounter(*unsaid);
        });
        return;
    }
    if (const auto unsaid = m_phase.unsaid())
        tellCounter(*unsaid);
}

} // namespace cafe::client
