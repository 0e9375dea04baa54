#pragma once

#include <QList>
#include <QString>

namespace cafe::balance {

struct Severity {
    static QString info() { return QStringLiteral("Info  "); }
    static QString warning() { return QStringLiteral("Warning"); }
    static QString error() { return QStringLiteral("Error  "); }
    // Row icon of the list (0: none) and tray icon (0: tray unchanged) of a severity.
    static int rowIcon(const QString& severity);
    static int trayIcon(const QString& severity);
};

struct LogEntry {
    QString time;
    QString severity;
    QString description;
};

// What the log needs of the main window: its list and its tray icon.
class LogView {
public:
    virtual ~LogView() = default;
    // Removes rows and columns and adds the log columns "Severity", "Time", "Description" (10, 20, 70 %).
    virtual void showLogColumns() = 0;
    // rowIcon 0: no icon. The list scrolls to the new row.
    virtual void addLogRow(const LogEntry& entry, int rowIcon) = 0;
    virtual void setTrayInfo(int trayIcon, const QString& tip) = 0;
};

// The balance log in memory, shown in the main list and appended to KolmBalance.log on demand.
// Nothing here reports an error.
class BalanceLog {
public:
    explicit BalanceLog(QString logFile, LogView* view = nullptr);

    void setView(LogView* view) { m_view = view; }
    const QList<LogEntry>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    void resetLog();
    void addLogEntry(const QString& severity, const QString& description);
    void showLogEntries();
    // Appends "Severity TAB Time TAB Description" per entry and a line of 132 "#", UTF-8 with CRLF.
    void saveLog() const;
    void deleteLogFile() const;

private:
    QString m_file;
    LogView* m_view;
    QList<LogEntry> m_entries;
};

} // namespace cafe::balance
