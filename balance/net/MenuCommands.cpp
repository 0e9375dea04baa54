/*
 * Carries out the main window's menu commands by passing them to the program, the data commands
 * and the list. Commands on data and FTP first ask idle(), and those that act on a cafe row also
 * ask cafesViewOnly(); either check shows its own message when it refuses. Row numbers become cafe
 * IDs, object IDs or file names through the list, so they are read against the view it shows at
 * that moment. FTP commands fill an FtpCall and give it to runFtp(), which signals busy, waits for
 * the outcome in a callback and reports success or failure in one place.
 */
#include "balance/net/MenuCommands.h"

#include "balance/core/BalanceError.h"
#include "balance/net/BalanceProgram.h"
#include "balance/net/MainList.h"
#include "common/Prompter.h"

namespace cafe::balance {

MenuCommands::MenuCommands(BalanceProgram& program, MainList& list, QObject* parent)
    : QObject(parent), m_program(program), m_list(list)
{
}

DataCommands MenuCommands::data() { return DataCommands(m_program.context(), m_program.prompter()); }

bool MenuCommands::idle()
{
    if (!m_program.running())
        return true;
    data().ShowNotPossibleMessage();
    return false;
}

// A row number stands for a cafe only while the cafes view is shown, because CafeIDUI() looks it
// up in whatever rows the list holds now.
bool MenuCommands::cafesViewOnly()
{
    if (m_list.objectType() == QLatin1String("Network Cafes"))
        return true;
    data().ShowNotPossibleMessage();
    return false;
}

void MenuCommands::viewProduction(const QString& objectType)
{
    if (idle())
        data().ShowProductionData(m_list, objectType);
}

void MenuCommands::viewBalance(const QString& objectType)
{
    if (idle())
        data().ShowBalanceData(m_list, objectType);
}

void MenuCommands::mergeNetworkData(int selectedRow)
{
    if (idle() && cafesViewOnly())
        data().RunMergeNetworkData(m_list.CafeIDUI(selectedRow));
}

void MenuCommands::cleanupSelectedCafe(int selectedRow)
{
    // The order matters: the user is asked to confirm only once the command is allowed, so a
    // refused command shows one message and no question.
    if (!idle() || !cafesViewOnly() || !data().ConfirmOperation())
        return;
    try {
        clsData(m_program.context()).CleanUp(m_program.paths().balanceDatabase(), m_list.CafeIDUI(selectedRow));
    } catch (const std::exception&) {
        const Failure failure = failureOf(std::current_exception());
        showFailure(m_program.prompter(), failure.source, failure.description);
    }
}

void MenuCommands::connectTo(int selectedRow)
{
    if (idle() && cafesViewOnly())
        m_program.ConnectTo(m_list.CafeIDUI(selectedRow));
}

void MenuCommands::setDateLastmodified(const QList<int>& selectedRows)
{
    if (idle())
        data().RunSetDateLastmodified(m_list.ObjectIDs(selectedRows), m_list.targetType(), m_list.objectType());
}

struct FtpCall {
    ftp::FtpRequest request;
    std::function<void(const ftp::FtpOutcome&)> success;
};

void MenuCommands::runFtp(const FtpCall& call)
{
    Q_EMIT ftpBusy(true);
    // The callback takes its own copy of the handler, because call refers to a local variable of
    // the command that may be gone when the outcome arrives.
    auto success = call.success;
    m_program.ftp(call.request, [this, success](const ftp::FtpOutcome& outcome) {
        // Busy ends before the outcome is looked at, so the failure path, which returns early,
        // ends it as well.
        Q_EMIT ftpBusy(false);
        if (!outcome.ok()) {
            showFailure(m_program.prompter(), outcome.error->source(), outcome.error->description());
            return;
        }
        // Only the list command sets a handler; calling an empty std::function would throw
        // std::bad_function_call.
        if (success)
            success(outcome);
        data().ShowSuccessMessage();
    });
}

void MenuCommands::ftpTestConnection()
{
    if (!idle())
        return;
    FtpCall call;
    call.request.kind = ftp::FtpRequest::Kind::Test;
    runFtp(call);
}

void MenuCommands::ftpListFiles()
{
    if (!idle())
        return;
    FtpCall call;
    call.request.kind = ftp::FtpRequest::Kind::List;
    call.success = [this](const ftp::FtpOutcome& outcome) { m_list.renderFTPFiles(outcome.names); };
    runFtp(call);
}

void MenuCommands::ftpUploadFile()
{
    if (!idle())
        return;
    const std::optional<QString> file = m_program.prompter().askOpenFile(applicationTitle(), QStringLiteral("All Files (*)"));
    // A dialog left without a file ends the command here, before busy is signalled.
    if (!file || file->isEmpty())
        return;
    FtpCall call;
    call.request.kind = ftp::FtpRequest::Kind::Upload;
    call.request.localPath = *file;
    runFtp(call);
}

void MenuCommands::ftpDownloadFile(int selectedRow)
{
    if (!idle())
        return;
    const QString folder = browseForFolder(m_program.prompter(), QStringLiteral("Select Target Folder"), QString());
    const QString name = m_list.FTPFileName(selectedRow);
    // The command ends without a message when no folder was chosen or the row has no file name.
    if (folder.isEmpty() || name.isEmpty())
        return;
    // A name from the server never chooses where the file goes.
    if (!ftp::isPlainFileName(name)) {
        showFailure(m_program.prompter(), QStringLiteral("WinInet"),
                    QStringLiteral("\"%1\" is not a plain file name.").arg(name));
        return;
    }
    FtpCall call;
    call.request.kind = ftp::FtpRequest::Kind::Download;
    call.request.localFolder = folder;
    call.request.fileName = name;
    runFtp(call);
}

void MenuCommands::ftpDeleteFile(int selectedRow)
{
    if (!idle() || !data().ConfirmOperation())
        return;
    FtpCall call;
    call.request.kind = ftp::FtpRequest::Kind::Delete;
    call.request.fileName = m_list.FTPFileName(selectedRow);
    runFtp(call);
}

void MenuCommands::clearAllLogs()
{
    // This command does not ask idle(), so the confirmation is its only gate and it also works
    // during a run.
    if (!data().ConfirmOperation())
        return;
    m_program.log().setView(&m_list);
    m_program.log().resetLog();
    m_program.log().deleteLogFile();
}

QString MenuCommands::aboutText() const
{
    return QStringLiteral("Title: ") + applicationTitle() + QStringLiteral("\r\nExeName: KolmBalance\r\nVersion: ")
        + appVersion();
}

} // namespace cafe::balance
