/*
 * Controls when a balance runs and reports its state to the user interface through signals. A
 * one-second timer or a manual request leads to ScheduledBalance, which creates a BalanceRun;
 * runEnded closes the run and calls m_afterRun, where the starter has left what must be restored.
 * m_running allows one run at a time and also locks the schedule switch. LoadSettings has to come
 * first, since it fills the context, the cafe list and the local cafe that the other methods use.
 */
#include "balance/net/BalanceProgram.h"

#include "balance/core/BalanceError.h"
#include "balance/core/DataCommands.h"
#include "balance/net/BalanceRun.h"
#include "common/Prompter.h"
#include "platform/DbLocator.h"

#include <QFile>
#include <QFileInfo>

namespace cafe::balance {

using namespace std::chrono_literals;

// m_context keeps the addresses of m_log and m_alerts, so code that receives the context writes to
// this object's log and alert queue and must not outlive it.
BalanceProgram::BalanceProgram(const QString& programFolder, Services services, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_log(BalancePaths(programFolder).logFile()),
      m_context{BalancePaths(programFolder), QString(), {}, &m_log, &m_alerts},
      m_peers(services.clock)
{
    m_caption = applicationTitle();
    m_timerBalance = m_services.clock.every(1s, [this] { TimerBalance_Timer(); });
    // The timer stays stopped until StartScheduledBalance turns the schedule on.
    m_timerBalance->stop();
    connect(&m_peers, &PeerProtocol::statusChanged, this, [this](const QString& s) { Q_EMIT panelChanged(4, s); });
}

BalanceProgram::~BalanceProgram()
{
    // The run was given a reference to this object, so it is destroyed first, while the members it
    // can reach still exist.
    m_run.reset();
    m_peers.ResetNetworkConnections();
}

void BalanceProgram::LoadSettings()
{
    const QString ini = m_context.paths.iniFile();
    const LoadedSettings loaded = loadBalanceSettings(ini, m_settings);
    m_context.productionDatabase = m_settings.productionDatabase;
    m_context.options.logQueries = m_settings.logQueries;
    m_context.options.applyBalanceLogic = m_settings.applyBalanceLogic;
    m_context.options.alertToPC = m_settings.alertToPC;
    m_context.options.alertCommand = m_settings.alertCommand;
    for (const QString& warning : loaded.warnings)
        m_log.addLogEntry(Severity::warning(), warning);
    // The file holds the FTP password.
    if (QFile::exists(ini) && (QFileInfo(ini).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)))
        m_log.addLogEntry(Severity::warning(),
                          QStringLiteral("KolmBalance.ini can be read by other users; it holds the FTP password"));
    // Needs the production database set above; with an empty one the cafe list stays empty.
    LoadNetworkCafes();
    Q_EMIT panelChanged(1, shownDatabase());
    // The function reads m_settings and the clock when it is called, so a peer gets the current
    // settings and not a copy made at loading.
    m_peers.setSettingsLines([this] { return peerSettingsLines(m_settings, m_services.clock.now()); });
    if (loaded.scheduleOnStart)
        StartScheduledBalance();
}

QString BalanceProgram::shownDatabase() const
{
    return maskedLocator(m_settings.productionDatabase);
}

void BalanceProgram::LoadNetworkCafes()
{
    m_cafes.clear();
    if (!m_context.productionDatabase.isEmpty())
        m_cafes = DataCommands(m_context, m_services.prompter).ReadNetworkCafes();
    // The first row marked local becomes this cafe, and later ones are not looked at.
    for (const NetworkCafe& cafe : m_cafes) {
        if (cafe.IsLocal) {
            m_localCafe = cafe;
            m_peers.setLocalCafe(cafe);
            m_peers.setLocalStatus(Msg::idle());
            break;
        }
    }
    Q_EMIT panelChanged(2, m_localCafe.CafeID);
    Q_EMIT panelChanged(4, m_peers.localStatus());
}

QString BalanceProgram::GetNextBalanceTime() const
{
    return shortTime(nextBalanceTime(m_services.clock.now(), m_settings.scheduleMinutes));
}

void BalanceProgram::setCaption(const QString& caption)
{
    m_caption = caption;
    Q_EMIT captionChanged(caption);
}

void BalanceProgram::setBackground(const QColor& colour)
{
    m_background = colour;
    Q_EMIT backgroundChanged(colour);
}

void BalanceProgram::ShellTraySetInfo(int icon, const QString& message)
{
    Q_EMIT trayInfoChanged(icon, m_localCafe.CafeID + QStringLiteral(": ") + message);
}

void BalanceProgram::showMessageWindowCaption()
{
    Q_EMIT messageCaptionChanged(QStringLiteral("Messages Received @ ") + m_localCafe.CafeID);
}

// Works as a switch: each call turns the schedule on or off. BalanceNow uses it in pairs, once to
// pause the schedule and once to resume it.
void BalanceProgram::StartScheduledBalance()
{
    if (m_running)
        return; // one run at a time: the schedule is not touched during a run
    m_schedulerOn = !m_schedulerOn;
    if (m_schedulerOn) {
        m_timerBalance->start();
        Q_EMIT scheduleMenuChanged(QStringLiteral("Stop Scheduled Balance"));
    } else {
        m_timerBalance->stop();
        Q_EMIT scheduleMenuChanged(QStringLiteral("Start Scheduled Balance"));
        setCaption(applicationTitle());
    }
}

void BalanceProgram::TimerBalance_Timer()
{
    if (m_running)
        return;
    setCaption(applicationTitle() + QStringLiteral(" [Next Balance: ") + GetNextBalanceTime()
               + QStringLiteral(", Balancing every ") + QString::number(m_settings.scheduleMinutes)
               + QStringLiteral(" Minute(s)] "));
    // An error stays visible: the waiting status does not overwrite it, and the tray shows icon 3
    // instead of 1.
    if (m_peers.localStatus() != Msg::error()) {
        m_peers.setLocalStatus(Msg::waitingSchedule());
        ShellTraySetInfo(1, m_caption);
    } else {
        ShellTraySetInfo(3, m_caption);
    }
    const int minute = m_services.clock.now().time().minute();
    // With an interval of 15, minute 30 starts a run because 30 % 15 is 0, while minute 31 does
    // not. The timer ticks about sixty times a minute, so m_lastRunMinute keeps the later ticks of
    // the same minute from starting again.
    if (minute != m_lastRunMinute && minute % m_settings.scheduleMinutes == 0) {
        m_timerBalance->stop();
        m_lastRunMinute = minute;
        // Has to be set before the run starts, because runEnded picks it up. The schedule flag is
        // read when the run ends, as a receiver of runningChanged may have switched it by then.
        m_afterRun = [this](bool) {
            if (m_schedulerOn)
                m_timerBalance->start();
            else
                setCaption(applicationTitle());
        };
        ScheduledBalance(false);
    }
}

void BalanceProgram::BalanceNow(bool fullBalance)
{
    // Taken before anything changes, so the callback can put back the status from before the run.
    const QString status = m_peers.localStatus();
    if (m_running || (status != Msg::error() && status != Msg::waitingSchedule() && status != Msg::idle())) {
        m_services.prompter.tell(QStringLiteral("A Balance operation is already running. Consider to reset the "
                                                "Network and to try again."),
                                 applicationTitle(), Icon::Critical);
        return;
    }
    const bool wasOn = m_schedulerOn;
    // Asked before the schedule is paused, so a refusal leaves everything as it was.
    if (!DataCommands(m_context, m_services.prompter).ConfirmOperation())
        return;
    if (wasOn)
        StartScheduledBalance();
    m_afterRun = [this, status, wasOn](bool) {
        m_peers.setLocalStatus(status);
        if (wasOn)
            StartScheduledBalance();
    };
    ScheduledBalance(fullBalance);
}

void BalanceProgram::ScheduledBalance(bool fullBalance)
{
    if (m_running)
        return;
    m_running = true;
    Q_EMIT runningChanged(true);
    // Replacing m_run destroys the previous run. runEnded leaves the finished object in place, so
    // it lives until the next run or the destructor.
    m_run = std::make_unique<BalanceRun>(*this, fullBalance);
    m_run->start();
}

void BalanceProgram::runEnded(bool completed)
{
    // Cleared before the callback, because StartScheduledBalance does nothing while a run is
    // marked as active.
    m_running = false;
    Q_EMIT runningChanged(false);
    if (auto after = std::move(m_afterRun)) {
        // A moved-from std::function has no defined content, so the member is emptied explicitly.
        // Doing this before the call keeps anything the callback itself stores there.
        m_afterRun = nullptr;
        after(completed);
    }
    Q_EMIT runFinished(completed);
}

ftp::FtpSettings BalanceProgram::ftpSettings()
{
    // Read again for each transfer, so a change in the ini file applies to the next one. A timeout
    // of zero or less becomes 60 seconds.
    readFtpSettings(m_context.paths.iniFile(), m_ftp);
    m_ftp.timeoutSeconds = m_settings.operationTimeout > 0 ? m_settings.operationTimeout : 60;
    return m_ftp;
}

void BalanceProgram::ftp(const ftp::FtpRequest& request, std::function<void(const ftp::FtpOutcome&)> done)
{
    m_services.ftp.start(ftpSettings(), request, this, std::move(done));
}

void BalanceProgram::ConnectToAll()
{
    // The try block surrounds the whole loop: the first BalanceError ends the attempts, and the
    // remaining cafes are not tried.
    try {
        for (const NetworkCafe& cafe : m_cafes)
            if (!cafe.IsLocal)
                m_peers.ConnectCafe(cafe);
    } catch (const BalanceError& e) {
        showFailure(m_services.prompter, e.source(), e.description());
    }
    showMessageWindowCaption();
}

void BalanceProgram::ConnectTo(const QString& cafeId)
{
    for (const NetworkCafe& cafe : m_cafes) {
        if (cafe.CafeID == cafeId) {
            try {
                m_peers.ConnectCafe(cafe);
            } catch (const BalanceError& e) {
                showFailure(m_services.prompter, e.source(), e.description());
            }
            break;
        }
    }
    showMessageWindowCaption();
}

void BalanceProgram::ResetConnectionsConfirmed()
{
    if (DataCommands(m_context, m_services.prompter).ConfirmOperation())
        m_peers.ResetNetworkConnections();
}

void BalanceProgram::ResetNetwork()
{
    if (DataCommands(m_context, m_services.prompter).ConfirmOperation())
        m_peers.BroadcastToCafes(Msg::commandReset());
}

void BalanceProgram::QueryStatusAll() { m_peers.BroadcastToCafes(Msg::queryStatus()); }

void BalanceProgram::QuerySettings() { querySettingsFrom(0); }

// One query a second, as a chain of timers.
void BalanceProgram::querySettingsFrom(int index)
{
    // The count is read again at each step, so the chain follows connections that come or go. With
    // three connections the queries leave after 0, 1 and 2 seconds, and the step with index 3 ends
    // the chain.
    if (index >= m_peers.connectionCount()) {
        m_querySettingsWait.reset();
        return;
    }
    m_peers.SendToCafe(index, Msg::querySettings());
    m_querySettingsWait = m_services.clock.once(1s, [this, index] { querySettingsFrom(index + 1); });
}

QString appendReceivedMessage(const QString& current, const QString& text)
{
    // Text longer than 16000 characters is dropped as a whole: at 16000 the message is still
    // appended, at 16001 the result is the new message alone, without a leading line break.
    QString result = current.size() > 16000 ? QString() : current;
    if (!result.isEmpty())
        result += QStringLiteral("\r\n");
    return result + text;
}

} // namespace cafe::balance
