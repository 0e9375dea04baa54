#include "common/DoorDelay.h"

#include "common/SettingsStore.h"

#include <QFile>

#include <algorithm>

namespace cafe {

namespace {

constexpr int mostFailures = 6; // the sixth failure's wait, 32 seconds, is cut to the longest

const QString failuresKey = QStringLiteral("Failures");
const QString lastFailureKey = QStringLiteral("LastFailure");
const QString bootKey = QStringLiteral("Boot");

// The clock's steady time counts from the boot; another boot's count means nothing here.
QString bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll().trimmed());
}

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
    // The failure's time on the steady clock of the same boot; the wall clock, which can be set, has no say. Another
    // boot, or a time that cannot be read, leaves the whole wait, never more.
    const QString boot = SettingsStore::readSetting(m_memory->application, m_memory->section, bootKey);
    const qint64 last = SettingsStore::readSetting(m_memory->application, m_memory->section, lastFailureKey)
        .toLongLong(&ok);
    const int wait = waitAfter(m_failures);
    const qint64 now = m_clock.steady().count();
    const bool sameBoot = ok && !boot.isEmpty() && boot == bootId() && last <= now;
    const qint64 passed = sameBoot ? (now - last) / 1000 : 0;
    const qint64 left = std::clamp<qint64>(wait - passed, 0, wait);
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
    remember(m_clock.steady());
}

void DoorDelay::opened()
{
    if (m_failures == 0)
        return;
    m_failures = 0;
    m_nextTry.reset();
    remember(std::nullopt);
}

void DoorDelay::remember(std::optional<std::chrono::milliseconds> lastFailure) const
{
    if (!m_memory)
        return;
    SettingsStore::saveSetting(m_memory->application, m_memory->section, failuresKey, QString::number(m_failures));
    SettingsStore::saveSetting(m_memory->application, m_memory->section, bootKey, lastFailure ? bootId() : QString());
    SettingsStore::saveSetting(m_memory->application, m_memory->section, lastFailureKey,
        lastFailure ? QString::number(lastFailure->count()) : QString());
}

} // namespace cafe
