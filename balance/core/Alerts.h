#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cafe {
class Prompter;
}

namespace cafe::balance {

class BalanceLog;

// Starts the alert command without a shell and without waiting; false and a reason when it cannot start.
class AlertLauncher {
public:
    virtual ~AlertLauncher() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments, QString* reason) = 0;
};

// QProcess::startDetached.
class ProcessAlertLauncher final : public AlertLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, QString* reason) override;
};

// Texts queued during a run (by the multiple-login rule) and sent after the production database is balanced.
class AlertQueue {
public:
    void addAlert(const QString& text) { m_texts << text; }
    const QStringList& texts() const { return m_texts; }

    // For every queued text, when alertToPC is set: starts `command` with (alertToPC, message) and logs the
    // outcome. The queue is empty afterwards in every case.
    void sendAlerts(const QString& cafeId, const QString& alertToPC, const QString& command, BalanceLog& log,
                    AlertLauncher& launcher);

    // "Zorvane Network Balance @ " CafeID, CRLF, CRLF, text.
    static QString message(const QString& cafeId, const QString& text);

private:
    QStringList m_texts;
};

// The folder dialog; a cancelled dialog gives the default.
QString browseForFolder(Prompter& prompter, const QString& title, const QString& defaultPath);

} // namespace cafe::balance
