#pragma once

#include "balance/core/Alerts.h"
#include "balance/core/BalanceData.h"
#include "balance/core/BalanceLog.h"
#include "balance/net/BalanceRun.h"
#include "balance/net/BalanceSettings.h"
#include "balance/net/PeerProtocol.h"
#include "common/Clock.h"
#include "platform/ftp/FtpService.h"

#include <QColor>
#include <QObject>

#include <memory>

namespace cafe {
class Prompter;
}

namespace cafe::balance {

class BalanceRun;

// Everything one cafe's KolmBalance keeps: settings, cafes, log, alerts, the peer protocol, the schedule and
// the run. The window shows its state and calls its commands; tests drive it headless. Every wait is a timer
// of the clock, so several cafes run side by side in one process.
class BalanceProgram : public QObject {
    Q_OBJECT
public:
    struct Services {
        Clock& clock;
        Prompter& prompter;
        ftp::FtpService& ftp;
        AlertLauncher& alerts;
    };

    BalanceProgram(const QString& programFolder, Services services, QObject* parent = nullptr);
    ~BalanceProgram() override;

    // Reads KolmBalance.ini and the cafes; with ScheduleOnStart it toggles the schedule.
    void LoadSettings();
    void LoadNetworkCafes();
    QString GetNextBalanceTime() const;

    void StartScheduledBalance();
    void TimerBalance_Timer();
    // Refuses while a run goes on; asks for confirmation.
    void BalanceNow(bool fullBalance);
    // One run, going on after the call returns; the outcome comes with runFinished.
    void ScheduledBalance(bool fullBalance);

    bool running() const { return m_running; }
    bool schedulerOn() const { return m_schedulerOn; }
    QString caption() const { return m_caption; }
    QColor background() const { return m_background; } // invalid: the system's button face
    QString localStatus() const { return m_peers.localStatus(); }
    const NetworkCafe& localCafe() const { return m_localCafe; }
    const QList<NetworkCafe>& networkCafes() const { return m_cafes; }
    const BalanceSettings& settings() const { return m_settings; }
    // The production database as the status bar shows it: a PostgreSQL locator's password masked.
    QString shownDatabase() const;
    const BalancePaths& paths() const { return m_context.paths; }
    const BalanceContext& context() const { return m_context; }
    BalanceLog& log() { return m_log; }
    PeerProtocol& peers() { return m_peers; }
    Prompter& prompter() { return m_services.prompter; }
    Clock& clock() { return m_services.clock; }
    int lastRunMinute() const { return m_lastRunMinute; }
    const RunFigures& lastRunFigures() const { return m_figures; }

    // The FTP settings as the file holds them now, with OperationTimeout as the connect and stall limit.
    ftp::FtpSettings ftpSettings();
    // One FTP operation; `done` runs on this object's thread.
    void ftp(const ftp::FtpRequest& request, std::function<void(const ftp::FtpOutcome&)> done);
    void setCaption(const QString& caption);
    void setBackground(const QColor& colour);
    // The tray's tip is "<CafeID>: <message>".
    void ShellTraySetInfo(int icon, const QString& message);
    void showMessageWindowCaption();

    // The menu's hand commands, refused while a run goes on.
    void ConnectToAll();
    void ConnectTo(const QString& cafeId);
    void ResetConnectionsConfirmed();
    void ResetNetwork();
    void QueryStatusAll();
    void QuerySettings();

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void backgroundChanged(const QColor& colour);
    void panelChanged(int panel, const QString& text);
    void scheduleMenuChanged(const QString& caption);
    void runningChanged(bool running);
    void trayInfoChanged(int icon, const QString& tip);
    void messageCaptionChanged(const QString& caption);
    void runFinished(bool completed);

private:
    friend class BalanceRun;
    void runEnded(bool completed);
    void querySettingsFrom(int index);

    Services m_services;
    BalanceSettings m_settings;
    BalanceLog m_log;
    AlertQueue m_alerts;
    BalanceContext m_context;
    PeerProtocol m_peers;
    ftp::FtpSettings m_ftp;
    QList<NetworkCafe> m_cafes;
    NetworkCafe m_localCafe;
    QString m_caption;
    QColor m_background;
    bool m_schedulerOn = false;
    bool m_running = false;
    int m_lastRunMinute = -1; // so the first slot at minute 0 runs
    std::unique_ptr<Timer> m_timerBalance;
    std::unique_ptr<Timer> m_querySettingsWait;
    std::unique_ptr<BalanceRun> m_run;
    std::function<void(bool)> m_afterRun;
    RunFigures m_figures;
};

// The message window's text after a received line: a text longer than 16000 characters is emptied first.
QString appendReceivedMessage(const QString& current, const QString& text);

} // namespace cafe::balance
