/*
 * Records calls in two ways: as a line of fourteen fields in a text file, and as a row sent to the
 * database through the session's engine. The file is written at once, while rows wait in a queue
 * and go out singly from the front. When a send ends, the row is either removed or kept for a
 * timed retry, so rows keep their order. While a send or a wait is under way, write only adds to
 * the queue.
 */
#include "client/phone/CallLog.h"

#include "client/core/ClientSettings.h"
#include "client/session/ClientSession.h"
#include "common/Clock.h"
#include "common/Regional.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QUuid>

#include <algorithm>

namespace cafe::client {

namespace {

// The file quotes nothing: a separator or a line break inside a value would shift every later field.
QString field(QString value)
{
    for (QChar& c : value)
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return value;
}

// The system's ANSI code page: a character it lacks becomes "?".
QByteArray ansi(const QString& text)
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray out;
    for (const QChar c : text) {
        const QByteArray one = encoder.encode(QString(c));
        out += (encoder.hasError() || one.isEmpty()) ? QByteArray("?") : one;
        // Clears the error, so that one character without an encoding does not turn the following
        // ones into question marks.
        encoder.resetState();
    }
    return out;
}

double pricePerSecond(const CallLogEntry& e) { return Regional::roundHalfEven(e.pricePerMinute / 60, 4); }
// Works from the unrounded price: 90 seconds at 0.10 a minute cost 0.15, whereas the rounded
// 0.0017 a second would give 0.153.
double costOfCall(const CallLogEntry& e) { return Regional::roundHalfEven(e.pricePerMinute / 60 * e.seconds, 3); }

} // namespace

QString callLogFilePath()
{
    const QString path = getIPCallLogFileNameSetting();
    // A name saved as empty reads empty instead of as the default, so the fallback is needed here
    // too.
    return path.isEmpty() ? clientDataFolder() + QStringLiteral("/IPCalls.log") : path;
}

QString callLogLine(const CallLogEntry& e, qint32 serverDelay)
{
    // Applies to the file only; the database row rounds the booked amount to 3 digits in both
    // modes.
    const int bookedDigits = e.mode == CallLogEntry::Mode::Own ? 2 : 3;
    const QStringList fields{field(e.computerName), field(e.computerIP), field(e.userName), field(e.lastName),
        field(e.firstName), field(e.phoneLine), field(e.calledNumber), field(Regional::dateText(e.start)),
        field(Regional::dateText(e.start.addSecs(e.seconds))), Regional::integerText(e.seconds),
        Regional::integerText(serverDelay), Regional::numberText(pricePerSecond(e)), Regional::numberText(costOfCall(e)),
        Regional::numberText(Regional::roundHalfEven(e.booked, bookedDigits))};
    return fields.join(QLatin1Char(';'));
}

void writeCallLogLine(const CallLogEntry& e)
{
    if (!getIPCallLogSetting())
        return;
    try {
        const QString path = callLogFilePath();
        // Must be asked before opening, because append mode creates the file and the header would
        // then never be written.
        const bool created = !QFileInfo::exists(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QByteArray bytes;
            if (created)
                bytes += QByteArray(e.mode == CallLogEntry::Mode::Own ? OwnCallLogHeader : ExternalCallLogHeader)
                    + "\r\n";
            const QString line = callLogLine(e, getTelephonyServerDelaySetting());
            if (!line.isEmpty())
                bytes += ansi(line) + "\r\n";
            file.write(bytes);
        }
    } catch (...) {
    }
}

void CallLogRows::write(const CallLogEntry& entry)
{
    // Key and delay are fixed on queuing, so a retry sends the same key and the delay of that
    // moment.
    m_rows.push_back(Row{entry, QUuid::createUuid().toString(QUuid::WithoutBraces), getTelephonyServerDelaySetting()});
    if (!m_sending && !m_waiting)
        send();
}

void CallLogRows::send()
{
    if (m_rows.empty() || !m_session)
        return;
    m_sending = true;
    const Row row = m_rows.front();
    m_session->engineCall([row](WorkstationDataAccess& engine, const QString& db) {
        const CallLogEntry& e = row.entry;
        // The provider's cost also counts the server delay: 60 seconds with a delay of 5 are
        // charged as 65.
        engine.WriteIpCallLog(db, e.computerName, e.computerIP, e.userName, e.lastName, e.firstName, e.phoneLine,
            e.calledNumber, Regional::dateText(e.start), Regional::dateText(e.start.addSecs(e.seconds)), e.seconds,
            row.serverDelay, pricePerSecond(e), costOfCall(e), Regional::roundHalfEven(e.booked, 3),
            e.providerPricePerMinute / 60, e.providerPricePerMinute / 60 * (e.seconds + row.serverDelay), row.key);
    }, [this](std::exception_ptr failure) {
        m_sending = false;
        bool keep = false;
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            // Only a database failure is worth a retry; another error would hold up the rows
            // behind it.
            keep = ClientEngine::isDatabaseFailure(e);
        } catch (...) {
        }
        if (!keep) {
            // Written, or refused for good (the engine said so on the error output).
            m_rows.pop_front();
            m_wait = retryFirst;
            send();
            return;
        }
        // The timer whose wait just ended may be the one running this: it goes at the next wait.
        m_spent = std::move(m_retry);
        m_waiting = true;
        m_retry = Clock::current().once(m_wait, [this] {
            m_waiting = false;
            send();
        });
        // Doubled after the timer has taken the current wait, so the longer one applies to the
        // next failure, up to retryLongest.
        m_wait = std::min(m_wait * 2, retryLongest);
    });
}

} // namespace cafe::client
