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

void KeptWrites::close(bool mayClose, std::function<void(bool)> done)
{
    // The close ends every open session of this computer: never the one that runs, nor one whose log-out is still
    // on its way with the money it books.
    if (!mayClose || (!m_left.owed() && !m_left.unsaved())) {
        done(!m_left.owed());
        return;
    }
    m_closeWaiters.push_back(std::move(done));
    if (m_closeWaiters.size() > 1)
        return;
    auto owed = std::make_shared<std::vector<LeftSessionClose::Owed>>(m_left.toBook());
    auto landed = std::make_shared<bool>(false);
    m_where.calls().run([owed, landed, db = m_where.database(), computer = m_where.computer()] {
        try {
            LeftSessionClose::book(*ClientEngine::createEngine(), db, computer, *owed);
            *landed = true;
        } catch (...) {
        }
    }, [this, owed, landed] {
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
            waiter(closed);
    });
}

bool KeptWrites::outOfOrderTold()
{
    if (m_toldUnsaved && noteToldOutOfOrder(*m_toldUnsaved))
        m_toldUnsaved.reset();
    return m_toldUnsaved ? *m_toldUnsaved : toldOutOfOrder();
}

void KeptWrites::noteOutOfOrderTold(bool told)
{
    // A word the settings do not take stands in memory and is written again at the next look: a computer this
    // client took out of use is never left so because the settings forgot it.
    m_toldUnsaved.reset();
    if (!noteToldOutOfOrder(told)) {
        m_toldUnsaved = told;
        qWarning("The client's settings do not take whether this computer was taken out of use.");
    }
}

void KeptWrites::tellCounter(bool outOfOrder)
{
    // The word is the client's own, apart from the staff's switch and the runner's word. The note, kept across a
    // restart, is made before the word is sent and dropped once its taking back landed.
    m_unsaid.reset();
    if (m_toldCounter == outOfOrder || (!outOfOrder && !outOfOrderTold()))
        return;
    m_toldCounter = outOfOrder;
    if (outOfOrder)
        noteOutOfOrderTold(true);
    auto landed = std::make_shared<bool>(false);
    m_where.calls().run([landed, outOfOrder, computer = m_where.computer()] {
        *landed = ClientEngine::setComputerInOrder(computer, !outOfOrder, OutOfOrderBy::Client);
    }, [this, landed, outOfOrder] {
        if (m_toldCounter != outOfOrder)
            return; // a later word is on its way
        if (!*landed) {
            m_toldCounter.reset();
            m_unsaid = outOfOrder;
            retryLater();
        } else if (!outOfOrder) {
            noteOutOfOrderTold(false);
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
        close(mayClose, [this](bool closed) {
            if (!closed)
                retryLater();
            if (closed && m_unsaid)
                tellCounter(*m_unsaid);
        });
        return;
    }
    if (m_unsaid)
        tellCounter(*m_unsaid);
}

} // namespace cafe::client
