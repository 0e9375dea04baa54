#include "admin/core/SplashPresenter.h"

#include "common/Clock.h"

namespace cafe::admin {

SplashPresenter::SplashPresenter(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

SplashPresenter::~SplashPresenter() = default;

void SplashPresenter::start()
{
    if (m_finished)
        return;
    m_timer = m_clock.once(showTime, [this] { finish(); });
}

void SplashPresenter::trigger()
{
    finish();
}

void SplashPresenter::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer.reset();
    Q_EMIT finished();
}

} // namespace cafe::admin
