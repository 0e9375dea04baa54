#include "common/DoorDelay.h"

#include "common/SettingsStore.h"

#include <algorithm>

namespace cafe {

namespace {

constexpr int mostFailures = 6; // the sixth failure's wait, 32 seconds, is cut to the longest

const QString failuresKey = QStringLiteral("Failures");
const QString lastFailureKey = QStringLiteral("LastFailure");

int waitAfter(int failures)
{
    return failures <= 0 ? 0 : std::min(DoorDelay::longestWait, 1 << (failures - 1));
}

} // namespace

DoorDelay::DoorDelay(Clock& clock, std::optional<Memory> memory)
    : m_clock(clock), m_memory(std::move(memory))
{
    if (!m_memory)
        return;
    bool ok = false;
    const int failures = SettingsStore::readSetting(m_memory->application, m_memory->section, failuresKey).toInt(&ok);
    if (!ok || failures <= 0)
        return;
    m_failures = std::min(failures, mostFailures);
    const QDateTime last = QDateTime::fromString(
        SettingsStore::readSetting(m_memory->application, m_memory->section, lastFailureKey), Qt::ISODate);
    const int wait = waitAfter(m_failures);
    // A clock set back (or a time that cannot be read) leaves the whole wait, never more.
    const qint64 passed = last.isValid() ? last.secsTo(m_clock.now().toUTC()) : 0;
    const qint64 left = std::clamp<qint64>(wait - std::max<qint64>(0, passed), 0, wait);
    if (left > 0)
        m_nextTry = m_clock.steady() + std::chrono::seconds(left);
}

int DoorDelay::waitSeconds() const
{
    if (!m_nextTry)
        return 0;
    const qint64 ms = (*m_nextTry - m_clock.steady()).count();
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

void DoorDelay::failed()
{
    m_failures = std::min(m_failures + 1, mostFailures);
    m_nextTry = m_clock.steady() + std::chrono::seconds(waitAfter(m_failures));
    remember(m_clock.now().toUTC());
}

void DoorDelay::opened()
{
    if (m_failures == 0)
        return;
    m_failures = 0;
    m_nextTry.reset();
    remember(QDateTime());
}

void DoorDelay::remember(const QDateTime& lastFailure) const
{
    if (!m_memory)
        return;
    SettingsStore::saveSetting(m_memory->application, m_memory->section, failuresKey, QString::number(m_failures));
    SettingsStore::saveSetting(m_memory->application, m_memory->section, lastFailureKey,
        lastFailure.isValid() ? lastFailure.toString(Qt::ISODate) : QString());
}

} // namespace cafe
