#include "client/session/LeftSessionClose.h"

#include "client/core/ClientSettings.h"
#include "client/session/ClientEngine.h"
#include "common/SettingsStore.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cafe::client {
namespace {

// Under the client's own settings, which the customer's user cannot write.
const QString section = QStringLiteral("Workstation");
const QString owedKey = QStringLiteral("OwedBookings");
const char* const notSavedText = "Die Einstellungen des Clients nehmen die offenen Buchungen nicht an.";

// "account computer key amount row", one booking per item; notes kept before they named their row lack it.
QString textOf(const LeftSessionClose::Owed& o)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(o.accountID)
        .arg(o.computerID)
        .arg(o.key)
        .arg(o.amount, 0, 'g', 17)
        .arg(o.sessionRow);
}

bool parse(const QString& text, LeftSessionClose::Owed& o)
{
    const QStringList f = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() != 4 && f.size() != 5)
        return false;
    bool ok[5] = {true, true, true, true, true};
    o.accountID = f[0].toInt(&ok[0]);
    o.computerID = f[1].toInt(&ok[1]);
    o.key = f[2].toInt(&ok[2]);
    o.amount = f[3].toDouble(&ok[3]);
    o.sessionRow = f.size() == 5 ? f[4].toInt(&ok[4]) : 0;
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && o.accountID > 0
        && o.computerID > 0 && o.key > 0 && std::isfinite(o.amount) && o.amount >= 0 && o.amount <= 1000000
        && (f.size() == 4 || o.sessionRow > 0);
}

bool namesItsSession(const LeftSessionClose::Owed& o)
{
    return o.sessionRow > 0;
}

} // namespace

LeftSessionClose::LeftSessionClose() : m_list(stored()) {}

std::vector<LeftSessionClose::Owed> LeftSessionClose::stored()
{
    std::vector<Owed> owed;
    const QString text = SettingsStore::readSetting(QString::fromLatin1(ClientApplication), section, owedKey);
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        Owed o;
        if (parse(item, o))
            owed.push_back(o);
    }
    return owed;
}

bool LeftSessionClose::store(const std::vector<Owed>& owed)
{
    QStringList items;
    for (const Owed& o : owed)
        items << textOf(o);
    return SettingsStore::saveSetting(QString::fromLatin1(ClientApplication), section, owedKey, items.join(u';'));
}

void LeftSessionClose::owe()
{
    m_phase.owe();
}

bool LeftSessionClose::save()
{
    const bool taken = store(m_list);
    m_phase.written(taken);
    if (!taken)
        qWarning("%s", notSavedText);
    return taken;
}

void LeftSessionClose::keep(const std::vector<Owed>& owed)
{
    m_phase.kept();
    bool added = false;
    for (const Owed& o : owed) {
        const auto way = std::find(m_onItsWay.begin(), m_onItsWay.end(), o);
        if (way != m_onItsWay.end()) {
            m_onItsWay.erase(way);
        } else {
            m_list.push_back(o);
            added = true;
        }
    }
    if (m_phase.writes(added))
        save();
}

void LeftSessionClose::keepOnItsWay(const std::vector<Owed>& owed)
{
    // A retry under the same key is the same write: noted once.
    bool added = false;
    for (const Owed& o : owed) {
        if (std::find(m_onItsWay.begin(), m_onItsWay.end(), o) != m_onItsWay.end())
            continue;
        m_onItsWay.push_back(o);
        m_list.push_back(o);
        added = true;
    }
    if (added)
        save();
}

void LeftSessionClose::gone(const std::vector<Owed>& owed)
{
    for (const Owed& o : owed) {
        const auto way = std::find(m_onItsWay.begin(), m_onItsWay.end(), o);
        if (way != m_onItsWay.end())
            m_onItsWay.erase(way);
    }
    if (m_phase.startsFromSettings())
        m_list = stored();
    for (const Owed& o : owed) {
        const auto at = std::find(m_list.begin(), m_list.end(), o);
        if (at != m_list.end())
            m_list.erase(at);
    }
    save();
}

std::vector<LeftSessionClose::Owed> LeftSessionClose::toBook() const
{
    std::vector<Owed> left;
    for (const Owed& o : m_list)
        if (std::find(m_onItsWay.begin(), m_onItsWay.end(), o) == m_onItsWay.end())
            left.push_back(o);
    return left;
}

bool LeftSessionClose::close(const QString& databaseName, const QString& computerName)
{
    if (!m_phase.closeRuns())
        return !m_phase.writes(false) || save();
    try {
        land(*ClientEngine::createEngine(), databaseName, computerName);
    } catch (...) {
        return false;
    }
    return true;
}

void LeftSessionClose::land(WorkstationDataAccess& engine, const QString& databaseName, const QString& computerName)
{
    const std::vector<Owed> owed = toBook();
    book(engine, databaseName, computerName, owed);
    booked(owed);
}

void LeftSessionClose::book(WorkstationDataAccess& engine, const QString& databaseName, const QString& computerName,
    std::vector<Owed> owed)
{
    // A session's keys rise: an older key after a newer one would book nothing.
    std::stable_sort(owed.begin(), owed.end(), [](const Owed& a, const Owed& b) { return a.key < b.key; });
    // Each on its session's row under its key, so that a try whose answer was lost books nothing again; also when
    // the session was closed meanwhile (at the counter, or by another close of this computer), since the calls were
    // made all the same. A note without its row is left to the staff (booked() says so).
    for (const Owed& o : owed) {
        if (namesItsSession(o))
            engine.bookOwed(databaseName, o.accountID, o.computerID, o.sessionRow, o.amount, o.key);
    }
    engine.closeLeftSessions(databaseName, computerName);
}

void LeftSessionClose::booked(const std::vector<Owed>& owed)
{
    for (const Owed& o : owed) {
        if (!namesItsSession(o) && o.amount > 0)
            qWarning("A kept log-out of account %d on computer %d names no session: its %s were not booked and are "
                     "left to the staff.",
                int(o.accountID), int(o.computerID), qPrintable(QString::number(o.amount, 'f', 2)));
    }
    // A note kept while the close ran was not booked by it: something is left open again.
    const std::vector<Owed> left = toBook();
    m_phase.closeLanded(std::any_of(
        left.begin(), left.end(), [&](const Owed& o) { return std::find(owed.begin(), owed.end(), o) == owed.end(); }));
    if (owed.empty()) {
        if (m_phase.writes(false) && !save())
            throw std::runtime_error(notSavedText);
        return;
    }
    // Only what was booked here leaves the settings: the runner's close may end after a new client kept a log-out
    // of its own. Notes the settings did not take stand in memory only, and are the list.
    if (m_phase.startsFromSettings())
        m_list = stored();
    std::erase_if(m_list, [&](const Owed& o) { return std::find(owed.begin(), owed.end(), o) != owed.end(); });
    // A note that could not be cleared stays in memory as cleared, and the next close writes it again; meanwhile a
    // client started anew books it again on its own row, where its key books nothing twice.
    if (!save())
        throw std::runtime_error(notSavedText);
}

} // namespace cafe::client
