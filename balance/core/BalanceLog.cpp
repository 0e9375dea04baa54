/*
 * Keeps log entries in memory and mirrors them to an optional view, so logging also works with no
 * window attached. addLogEntry stores the entry before it displays it, which lets showLogEntries
 * rebuild the list from memory after the view showed something else or was attached late. The log
 * file plays no part in this: saveLog appends to it and deleteLogFile removes it, both on request.
 */
#include "balance/core/BalanceLog.h"

#include "balance/core/BalanceError.h"
#include "common/Clock.h"
#include "common/Regional.h"

#include <QFile>

namespace cafe::balance {

int Severity::rowIcon(const QString& severity)
{
    // The padding blanks take part in the comparison: "Info" without its two trailing blanks gives
    // 0.
    if (severity == info())
        return 2;
    if (severity == warning())
        return 3;
    if (severity == error())
        return 1;
    return 0;
}

int Severity::trayIcon(const QString& severity)
{
    if (severity == info())
        return 2;
    // The numbers differ from the row icons: a warning is 4 here and 3 in the list, an error 3
    // here and 1 there.
    if (severity == warning())
        return 4;
    if (severity == error())
        return 3;
    return 0;
}

BalanceLog::BalanceLog(QString logFile, LogView* view)
    : m_file(std::move(logFile)), m_view(view)
{
}

void BalanceLog::resetLog()
{
    m_entries.clear();
    if (m_view)
        m_view->showLogColumns();
}

void BalanceLog::addLogEntry(const QString& severity, const QString& description)
{
    const QDateTime now = Clock::current().now();
    LogEntry entry{Regional::dateAndTimeText(now), severity, description};
    m_entries.append(entry);
    if (!m_view)
        return;
    m_view->addLogRow(entry, Severity::rowIcon(severity));
    if (const int tray = Severity::trayIcon(severity))
        m_view->setTrayInfo(tray, applicationTitle() + QStringLiteral(" [") + description + QLatin1Char(']'));
}

void BalanceLog::showLogEntries()
{
    if (!m_view)
        return;
    m_view->showLogColumns();
    for (const LogEntry& e : m_entries)
        m_view->addLogRow(e, Severity::rowIcon(e.severity));
}

void BalanceLog::saveLog() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray block;
    for (const LogEntry& e : m_entries)
        block += (e.severity + QLatin1Char('\t') + e.time + QLatin1Char('\t') + e.description).toUtf8() + "\r\n";
    block += QByteArray(132, '#') + "\r\n";
    file.write(block);
}

void BalanceLog::deleteLogFile() const
{
    QFile::remove(m_file);
}

} // namespace cafe::balance
