/*
 * Delivers queued alert texts by starting an external command once per text, and offers a folder
 * prompt with a fallback. sendAlerts empties the queue, builds each message and hands it to an
 * AlertLauncher, and the outcome goes to the balance log.
 */
#include "balance/core/Alerts.h"

#include "balance/core/BalanceError.h"
#include "balance/core/BalanceLog.h"
#include "common/Prompter.h"

#include <QProcess>

namespace cafe::balance {

bool ProcessAlertLauncher::startDetached(const QString& program, const QStringList& arguments, QString* reason)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The detached command outlives this call, so it gets null devices instead of sharing this
    // program's streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True means the command was started; its exit code is not seen.
    if (process.startDetached())
        return true;
    if (reason)
        *reason = process.errorString();
    return false;
}

QString AlertQueue::message(const QString& cafeId, const QString& text)
{
    return applicationTitle() + QStringLiteral(" @ ") + cafeId + QStringLiteral("\r\n\r\n") + text;
}

void AlertQueue::sendAlerts(const QString& cafeId, const QString& alertToPC, const QString& command, BalanceLog& log,
                            AlertLauncher& launcher)
{
    // Emptied before the first check, so the early return below drops the texts too.
    const QStringList texts = std::exchange(m_texts, {});
    if (alertToPC.isEmpty())
        return;
    for (const QString& text : texts) {
        // Each text gets its own warning, so the log shows how many alerts were lost.
        if (command.isEmpty()) {
            log.addLogEntry(Severity::warning(),
                            QStringLiteral("Alert not sent to %1: no AlertCommand is set in section BalanceLogic")
                                .arg(alertToPC));
            continue;
        }
        QString reason;
        if (launcher.startDetached(command, {alertToPC, message(cafeId, text)}, &reason))
            log.addLogEntry(Severity::info(), QStringLiteral("Alert sent to %1").arg(alertToPC));
        else
            log.addLogEntry(Severity::warning(),
                            QStringLiteral("Alert not sent to %1: %2").arg(alertToPC, reason));
    }
}

QString browseForFolder(Prompter& prompter, const QString& title, const QString& defaultPath)
{
    const std::optional<QString> chosen = prompter.askFolder(title);
    // An empty choice counts as a cancelled one.
    if (!chosen || chosen->isEmpty())
        return defaultPath;
    return *chosen;
}

} // namespace cafe::balance
