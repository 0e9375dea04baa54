#include "client/windows/BlockerPresenter.h"

#include "common/RecordString.h"
#include "common/Regional.h"

#include <cmath>
#include <utility>

namespace cafe::client {

using namespace std::chrono_literals;

namespace {

// Seconds as a timer interval: whole milliseconds up to 65535, the largest interval the setting allows.
bool intervalOf(const QString& text, std::chrono::milliseconds* interval)
{
    bool ok = false;
    const double seconds = Regional::parseNumber(text.trimmed(), &ok);
    if (!ok || !std::isfinite(seconds))
        return false;
    const double ms = Regional::roundHalfEven(seconds * 1000, 0);
    if (ms < 0 || ms > 65535)
        return false;
    *interval = std::chrono::milliseconds(qint64(ms));
    return true;
}

} // namespace

BlockerPresenter::BlockerPresenter(SessionState& state, Clock& clock, std::function<QPoint()> cursor, QObject* parent)
    : QObject(parent), m_state(state), m_clock(clock), m_cursor(std::move(cursor))
{
}

BlockerPresenter::~BlockerPresenter() = default;

void BlockerPresenter::load()
{
    m_dx = 1;
    m_dy = 1;
    m_previous = QPoint(0, 0);
    m_switch = m_clock.every(2000ms, [this] { showNextPage(); });
    m_activity = m_clock.every(500ms, [this] { sampleActivity(); });
    m_inactivity = m_clock.every(2000ms, [this] { inactivityElapsed(); });
    m_logo = m_clock.every(400ms, [this] { Q_EMIT logoStepDue(); });
}

void BlockerPresenter::unload()
{
    m_switch.reset();
    m_activity.reset();
    m_inactivity.reset();
    m_logo.reset();
}

void BlockerPresenter::setPagesMode(bool pages)
{
    m_pages = pages;
    for (Timer* t : {m_switch.get(), m_activity.get(), m_inactivity.get()})
        if (t)
            t->setEnabled(pages);
}

bool BlockerPresenter::switching() const
{
    return m_switch && m_switch->isRunning();
}

bool BlockerPresenter::activityWatched() const
{
    return m_activity && m_activity->isRunning();
}

void BlockerPresenter::showNextPage()
{
    const QStringList sites = m_state.getScreenSaverSites();
    // Passing over disabled pages ends at an enabled one; a list without one ends after one round.
    for (qsizetype round = 0; round <= sites.size(); ++round) {
        qint32 index = m_state.getCurrentSiteIndex();
        if (index > sites.size() || index == 0)
            index = 1;
        if (index < 1 || sites.isEmpty())
            return;
        const QStringList fields = RecordString::split(sites.at(index - 1));
        if (fields.size() < 5)
            return;
        std::chrono::milliseconds display{};
        if (!intervalOf(fields.at(2), &display))
            return;
        if (m_switch)
            m_switch->setInterval(display);
        bool ok = false;
        const bool enabled = Regional::parseBool(fields.at(4).trimmed(), &ok);
        if (!ok)
            return;
        m_state.setCurrentSiteIndex(index + 1);
        if (!enabled)
            continue;
        Q_EMIT openPage(fields.at(1));
        std::chrono::milliseconds userTimeOut{};
        if (intervalOf(fields.at(3), &userTimeOut) && m_inactivity)
            m_inactivity->setInterval(userTimeOut);
        return;
    }
}

void BlockerPresenter::sampleActivity()
{
    const QPoint now = m_cursor ? m_cursor() : QPoint();
    if (now.x() != m_previous.x() && now.y() != m_previous.y() && m_switch)
        m_switch->stop();
    m_previous = now;
}

void BlockerPresenter::inactivityElapsed()
{
    // Only a held switch starts anew: restarting a running one every UserTimeOut would keep a page whose
    // DisplayTime is longer on the screen for ever.
    if (m_switch && !m_switch->isEnabled())
        m_switch->start();
}

QRect BlockerPresenter::moveLogo(const QRect& logo, const QSize& area, const QRect& keepClear)
{
    // The edges let it over by less than a step, as they always did.
    const QRect inside(QPoint(0, 0), area);
    const auto clear = [&](const QRect& r) { return r.intersects(inside) && !r.intersects(keepClear); };
    // A login window moved over it (or a screen made smaller): it starts afresh where it is clear.
    if (!clear(logo))
        return logoPlace(logo.size(), area, keepClear);
    if (logo.y() + logo.height() + m_dy * logoStep >= area.height() || logo.y() <= 0)
        m_dy = -m_dy;
    if (logo.x() + logo.width() + m_dx * logoStep >= area.width() || logo.x() <= 0)
        m_dx = -m_dx;
    const QRect next = logo.translated(m_dx * logoStep, m_dy * logoStep);
    if (!next.intersects(keepClear))
        return next;
    // Off the login window as off an edge: the way that turns the least.
    for (const auto& [dx, dy] : {std::pair{m_dx, -m_dy}, std::pair{-m_dx, m_dy}, std::pair{-m_dx, -m_dy}}) {
        const QRect turned = logo.translated(dx * logoStep, dy * logoStep);
        if (clear(turned)) {
            m_dx = dx;
            m_dy = dy;
            return turned;
        }
    }
    return logo; // wedged: it waits for the next step
}

QRect BlockerPresenter::logoPlace(const QSize& logo, const QSize& area, const QRect& keepClear)
{
    const auto centredIn = [&](const QRect& band) {
        return QRect(QPoint(band.x() + (band.width() - logo.width()) / 2, band.y() + (band.height() - logo.height()) / 2),
            logo);
    };
    const QRect inside(QPoint(0, 0), area);
    const QRect centred = centredIn(inside);
    if (inside.contains(centred) && !centred.intersects(keepClear))
        return centred;
    const QRect k = keepClear.intersected(inside);
    const QRect bands[] = {QRect(0, 0, area.width(), k.top()),
        QRect(0, k.bottom() + 1, area.width(), area.height() - k.bottom() - 1), QRect(0, 0, k.left(), area.height()),
        QRect(k.right() + 1, 0, area.width() - k.right() - 1, area.height())};
    QRect best;
    qint64 room = -1;
    for (const QRect& band : bands) {
        if (band.width() < logo.width() || band.height() < logo.height())
            continue;
        const qint64 slack = qint64(band.width() - logo.width()) * (band.height() - logo.height());
        if (slack > room) {
            room = slack;
            best = centredIn(band);
        }
    }
    return best;
}

} // namespace cafe::client
