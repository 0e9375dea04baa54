/*
 * Carries one balance run from connecting the peers to disconnecting them, as a chain of methods
 * that each lead to the next. Between steps control returns to the event loop: barrier() and the
 * FTP calls go on in continuations that capture this run, so it must outlive them. The file that
 * collect() makes is compacted and uploaded, the peers' files are downloaded, merged and applied
 * to production, and the peers' confirmations then decide which rows leave the lists. Trouble with
 * one peer, with compacting or with deleting is logged and the run goes on; failed guarded work, a
 * failed upload or a reset ends it through errorPath().
 */
#include "balance/net/BalanceRun.h"

#include "balance/core/BalanceError.h"
#include "balance/net/BalanceProgram.h"

#include <QFile>

namespace cafe::balance {

// Adds to the entry of the same name, so a step that runs several times keeps one figure:
// downloads of 300 ms and 200 ms give a single "download" entry of 500. Entries stay in the order
// in which the steps first ran.
void RunFigures::addWork(const QString& step, qint64 ms)
{
    for (auto& entry : workMs)
        if (entry.first == step) {
            entry.second += ms;
            return;
        }
    workMs.append({step, ms});
}

BalanceRun::BalanceRun(BalanceProgram& program, bool fullBalance)
    : m_program(program), m_peers(program.peers()), m_fullBalance(fullBalance), m_data(program.context())
{
}

void BalanceRun::announce(const QString& code)
{
    m_peers.setLocalStatus(code);
    m_peers.BroadcastToCafes(code);
}

void BalanceRun::stepCaption(const QString& text) { m_program.setCaption(applicationTitle() + u' ' + text); }

void BalanceRun::info(const QString& text) { m_program.log().addLogEntry(Severity::info(), text); }

void BalanceRun::warning(const QString& text) { m_program.log().addLogEntry(Severity::warning(), text); }

// On false the run has already ended through errorPath(), so the caller must return at once and
// start no further step.
bool BalanceRun::guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        const Failure failure = failureOf(std::current_exception());
        errorPath(failure.source, failure.description);
        return false;
    }
}

// Ends the current step and calls `next` once the peers' wait is over. A reset goes to the error
// path instead; other results, whatever they are, let the run go on. m_step is shared with the
// work timings, so a step must book its own time with addWork() before it calls this.
void BalanceRun::barrier(int timeoutSeconds, Step next)
{
    m_step.restart();
    m_peers.QueryStatus(timeoutSeconds, [this, next](BarrierResult result) {
        m_program.m_figures.waitMs += m_step.elapsed();
        if (result == BarrierResult::Reset) {
            errorPath(QStringLiteral("Network"), Msg::reset());
            return;
        }
        (this->*next)();
    });
}

void BalanceRun::start()
{
    m_program.m_figures = RunFigures();
    m_total.start();
    m_savedCaption = m_program.caption();
    m_program.setBackground(QColor(0, 180, 0));
    m_program.log().resetLog();
    info(QStringLiteral("Starting Scheduled Balance"));
    // Has to be read before connectPeers() announces a new status, because the error status left
    // by errorPath() is the only trace of the previous failure used here.
    m_previousFailed = m_peers.localStatus() == Msg::error();
    m_peers.ResetNetworkConnections();
    connectPeers();
}

void BalanceRun::connectPeers()
{
    stepCaption(QStringLiteral("[Connecting to Network...]"));
    // One exception while connecting ends the whole run, since the loop as a whole is guarded and
    // not each cafe.
    if (!guarded([this] {
            for (const NetworkCafe& cafe : m_program.networkCafes())
                if (!cafe.IsLocal)
                    m_peers.ConnectCafe(cafe);
        }))
        return;
    m_program.showMessageWindowCaption();
    info(QStringLiteral("Waiting for Network Connections to other Cafes"));
    stepCaption(QStringLiteral("[Waiting for Connections to be established...]"));
    announce(Msg::waitingConnections());
    // After a failed run the first barrier waits for the others a whole schedule period, not for ever.
    const int timeout = m_previousFailed ? m_program.settings().scheduleMinutes * 60 : m_program.settings().operationTimeout;
    // With ScheduleMinutes 15 and OperationTimeout 60 the wait is 15 * 60 = 900 seconds after a
    // failed run and 60 seconds otherwise.
    barrier(timeout, &BalanceRun::sendSettings);
}

// Runs when the first barrier has passed and goes straight on to collect(), with no barrier of its
// own.
void BalanceRun::sendSettings()
{
    for (int i = 0; i < m_peers.connectionCount(); ++i)
        m_peers.sendSettingsLines(i);
    collect();
}

void BalanceRun::collect()
{
    info(QStringLiteral("Start Collecting Data"));
    stepCaption(QStringLiteral("[Collecting Production Data to be Balanced...]"));
    announce(Msg::collectingData());
    m_step.restart();
    // The path returned here is kept in a member because compactAndDelete() and upload() use it in
    // later turns of the event loop, when the locals of this method are gone.
    if (!guarded([this] {
            m_transferFile = m_data.CollectData(m_program.context().productionDatabase,
                                                m_program.paths().balanceDatabase(), m_fullBalance);
        }))
        return;
    m_program.m_figures.addWork(QStringLiteral("collect"), m_step.elapsed());
    info(QStringLiteral("Waiting for Response"));
    stepCaption(QStringLiteral("[Waiting for Response...]"));
    // Announced only after CollectData() has returned without an exception; when it throws, the
    // peers get the error from errorPath() instead.
    announce(Msg::collectingDataOk());
    barrier(m_program.settings().operationTimeout, &BalanceRun::compactAndDelete);
}

void BalanceRun::compactAndDelete()
{
    info(QStringLiteral("Compacting Balance Database to be Transferred"));
    stepCaption(QStringLiteral("[Compacting Balance Database...]"));
    announce(Msg::compactingDatabase());
    m_step.restart();
    // Not guarded() on purpose of the flow: a failure to compact is logged and told to the peers,
    // but the run goes on with the files as they are. If the first call throws, the transfer file
    // is not compacted either.
    try {
        m_data.compactBalanceDatabase(m_program.paths().balanceDatabase());
        m_data.compactBalanceDatabase(m_transferFile);
    } catch (...) {
        const Failure f = failureOf(std::current_exception());
        warning(f.source + QStringLiteral(": ") + f.description);
        m_peers.reportErrorToAll(Msg::errorCompacting(), f.source, f.description);
    }
    m_program.m_figures.addWork(QStringLiteral("compact"), m_step.elapsed());

    info(QStringLiteral("Deleting old Data from FTP Server"));
    stepCaption(QStringLiteral("[Deleting Old Data from FTP Server...]"));
    announce(Msg::ftpDeleting());
    ftp::FtpRequest request;
    request.kind = ftp::FtpRequest::Kind::Delete;
    // Names this cafe's own transfer file, so the peers' files on the server are left alone.
    request.fileName = BalanceFileNames::transfer(m_program.localCafe().CafeID);
    m_step.restart();
    // The upload starts from this continuation, so the delete is over before the new file goes up.
    // A failed delete is only a warning and the upload is tried all the same.
    m_program.ftp(request, [this](const ftp::FtpOutcome& outcome) {
        m_program.m_figures.addWork(QStringLiteral("delete"), m_step.elapsed());
        if (!outcome.ok())
            warning(outcome.error->description());
        upload();
    });
}

void BalanceRun::upload()
{
    info(QStringLiteral("Uploading Data to FTP Server"));
    stepCaption(QStringLiteral("[Uploading Data to FTP Site...]"));
    announce(Msg::ftpUploading());
    ftp::FtpRequest request;
    request.kind = ftp::FtpRequest::Kind::Upload;
    request.localPath = m_transferFile;
    m_step.restart();
    m_program.ftp(request, [this](const ftp::FtpOutcome& outcome) {
        m_program.m_figures.addWork(QStringLiteral("upload"), m_step.elapsed());
        // Unlike a failed delete or download, this ends the run, and the barrier that leads to
        // downloadAll() is not reached.
        if (!outcome.ok()) {
            errorPath(outcome.error->source(), outcome.error->description());
            return;
        }
        info(QStringLiteral("Waiting for Response"));
        stepCaption(QStringLiteral("[Waiting for Response...]"));
        announce(Msg::ftpUploadOk());
        barrier(m_program.settings().operationTimeout, &BalanceRun::downloadAll);
    });
}

void BalanceRun::downloadAll()
{
    info(QStringLiteral("Downloading Data from FTP Server"));
    stepCaption(QStringLiteral("[Downloading Data from FTP Server...]"));
    announce(Msg::ftpDownloading());
    // A copy of the Failed flags as they stand after the upload barrier, with the same indexes as
    // the connections. downloadNext() needs this earlier state, since the flags may change while
    // the transfers run.
    m_failedBeforeDownload.clear();
    for (int i = 0; i < m_peers.connectionCount(); ++i)
        m_failedBeforeDownload << m_peers.connection(i).Failed;
    m_index = 0;
    downloadNext();
}

// Fetches the file of one peer and calls itself from the continuation, so the transfers run one
// after the other. m_index is the position in the connection list; when it reaches the count, the
// merge begins.
void BalanceRun::downloadNext()
{
    if (m_index >= m_peers.connectionCount()) {
        mergeAndApply();
        return;
    }
    const QString peerId = m_peers.connection(m_index).Cafe.CafeID;
    // Removes the local copy first, so that a failed download does not leave the file of an
    // earlier run in its place.
    QFile::remove(m_program.paths().transferFile(peerId));
    ftp::FtpRequest request;
    request.kind = ftp::FtpRequest::Kind::Download;
    request.localFolder = m_program.paths().folder();
    request.fileName = BalanceFileNames::transfer(peerId);
    m_step.restart();
    m_program.ftp(request, [this, peerId](const ftp::FtpOutcome& outcome) {
        m_program.m_figures.addWork(QStringLiteral("download"), m_step.elapsed());
        const int i = m_index;
        // The event loop ran during the transfer and the list may have become shorter. For the
        // same reason the cafe's ID was captured before the transfer and is not looked up again.
        if (i < m_peers.connectionCount()) {
            if (!outcome.ok()) {
                warning(peerId + QStringLiteral(": ") + outcome.error->source() + QStringLiteral(": ")
                        + outcome.error->description());
                m_peers.reportError(i, Msg::errorFtpDownload(), outcome.error->source(),
                                    outcome.error->description(), false);
            } else if (m_failedBeforeDownload.value(i)) {
                // It did not confirm its upload in time, so this may be its previous file: it keeps our rows.
                m_peers.reportError(i, Msg::errorFtpDownload(), applicationTitle(),
                                    QStringLiteral("%1Balance.mdb may be out of date").arg(peerId), false);
            }
        }
        ++m_index;
        downloadNext();
    });
}

// Merges the downloaded files into the rebuilt network database and then balances production from
// it. The rebuild and the balancing are guarded and end the run when they fail, while the merge
// has its own handler for each peer.
void BalanceRun::mergeAndApply()
{
    info(QStringLiteral("Merging Network Databases"));
    stepCaption(QStringLiteral("[Merging Network Databases...]"));
    announce(Msg::mergeDatabases());
    m_step.restart();
    if (!guarded([this] { m_data.RebuildNetworkDatabase(); }))
        return;
    for (int i = 0; i < m_peers.connectionCount(); ++i) {
        const QString peerId = m_peers.connection(i).Cafe.CafeID;
        try {
            // The peer is told what MergeNetworkData() returned for it. When the merge throws,
            // this message is not sent, and the other peers are still merged.
            m_peers.SendToCafe(i, Msg::received(m_data.MergeNetworkData(peerId)));
        } catch (...) {
            const Failure f = failureOf(std::current_exception());
            warning(peerId + QStringLiteral(": ") + f.source + QStringLiteral(": ") + f.description);
            m_peers.reportError(i, Msg::errorMerge(), f.source, f.description, true);
        }
    }
    m_program.m_figures.addWork(QStringLiteral("merge"), m_step.elapsed());
    info(QStringLiteral("Balancing Production Database"));
    stepCaption(QStringLiteral("[Balancing Production Database...]"));
    announce(Msg::balancing());
    m_step.restart();
    if (!guarded([this] {
            m_data.BalanceProduction(m_program.context().productionDatabase, m_program.paths().networkDatabase());
        }))
        return;
    AlertQueue* alerts = m_program.context().alerts;
    // Reached only when production was balanced without an exception; the context may hold no
    // queue. The time for sending the alerts counts into the "apply" figure.
    if (alerts) {
        const BalanceOptions& o = m_program.context().options;
        alerts->sendAlerts(m_program.localCafe().CafeID, o.alertToPC, o.alertCommand, m_program.log(),
                           m_program.m_services.alerts);
    }
    m_program.m_figures.addWork(QStringLiteral("apply"), m_step.elapsed());
    info(QStringLiteral("Waiting for Response"));
    stepCaption(QStringLiteral("[Waiting for Response...]"));
    announce(Msg::waitingCleanup());
    barrier(m_program.settings().operationTimeout, &BalanceRun::cleanUp);
}

// Takes rows off the balance database's lists peer by peer. A failed connection or a missing
// confirmation skips that peer with a warning, and an exception is reported to that peer without
// stopping the loop.
void BalanceRun::cleanUp()
{
    info(QStringLiteral("Cleaning Balance Database"));
    stepCaption(QStringLiteral("[Cleaning Balance Database...]"));
    // Sets the status without broadcasting it, unlike announce(); the next code sent to all from
    // here is the one after the loop.
    m_peers.setLocalStatus(Msg::cleanup());
    m_step.restart();
    for (int i = 0; i < m_peers.connectionCount(); ++i) {
        const PeerConnection& peer = m_peers.connection(i);
        if (peer.Failed) {
            warning(QStringLiteral("An error has occured on Networkconnection to: ") + peer.Cafe.CafeID);
            continue;
        }
        // Only what the peer says it took leaves its lists: a file it did not get, an older copy of it or a row it
        // refused is offered again.
        const std::optional<ReceivedRows> taken = Msg::receivedOf(peer.Messages);
        if (!taken) {
            warning(peer.Cafe.CafeID + QStringLiteral(": did not confirm the rows it took; they are offered again"));
            continue;
        }
        try {
            m_data.CleanUp(m_program.paths().balanceDatabase(), peer.Cafe.CafeID, taken);
        } catch (...) {
            const Failure f = failureOf(std::current_exception());
            warning(peer.Cafe.CafeID + QStringLiteral(": ") + f.source + QStringLiteral(": ") + f.description);
            m_peers.reportError(i, Msg::errorCleanUp(), f.source, f.description, false);
        }
    }
    m_program.m_figures.addWork(QStringLiteral("clean-up"), m_step.elapsed());
    info(QStringLiteral("Waiting for Response"));
    stepCaption(QStringLiteral("[Disconnecting From Network...]"));
    announce(Msg::ok());
    barrier(m_program.settings().operationTimeout, &BalanceRun::finish);
}

// The last step of a run that got through. The caption saved in start() comes back, the invalid
// colour restores the system's background, and the total is stored before runEnded(), so the
// figures are complete by then.
void BalanceRun::finish()
{
    m_peers.ResetNetworkConnections();
    m_program.setCaption(m_savedCaption);
    m_program.setBackground(QColor());
    info(QStringLiteral("Balance Completed"));
    m_program.ShellTraySetInfo(1, applicationTitle() + QStringLiteral(" @ ") + m_program.localCafe().CafeID);
    m_program.m_figures.totalMs = m_total.elapsed();
    m_program.runEnded(true);
}

// Ends the run from whichever step failed, so nothing of the chain may follow it. The error status
// set here is what the next start() reads to choose the longer first wait. The red background and
// the step's caption are not put back here, and the log is saved only with LogErrors on.
void BalanceRun::errorPath(const QString& source, const QString& description)
{
    m_program.setBackground(QColor(255, 0, 0));
    m_program.log().addLogEntry(Severity::error(), source + QStringLiteral(": ") + description);
    m_peers.setLocalStatus(Msg::error());
    m_peers.reportErrorToAll(Msg::error(), source, description);
    if (m_program.settings().logErrors)
        m_program.log().saveLog();
    m_program.m_figures.totalMs = m_total.elapsed();
    m_program.runEnded(false);
}

} // namespace cafe::balance
