/*
 * Assembles the application: the folder from the environment names where the data lives, and the
 * services, program object and two windows are built as locals around one event loop. They hold
 * references to one another, so each is declared after what it uses and destroyed before it.
 * Closing the main window runs its exit callback, which ends the companion and then the loop.
 */
#include "balance/window/KolmBalanceApp.h"

#include "balance/core/BalanceFiles.h"
#include "balance/net/BalanceProgram.h"
#include "balance/net/Companion.h"
#include "balance/window/frmMain.h"
#include "balance/window/frmMessages.h"
#include "common/Clock.h"
#include "platform/process/LinuxProcessControl.h"
#include "ui/WidgetPrompter.h"

#include <QApplication>
#include <QDir>

namespace cafe::balance {

QString balanceFolderFromEnvironment()
{
    const QString fromEnv = qEnvironmentVariable("CAFE_BALANCE_DIR");
    // A variable that is set but empty counts as unset, so the home folder path is used.
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.local/share/cafe/balance");
}

namespace {

// Ends the companion program and then this one.
void ExitProgram(ProcessControl& processes)
{
    endCompanion(processes);
    QApplication::quit();
}

} // namespace

int runKolmBalance(QApplication& app, const QString& programFolder)
{
    QDir().mkpath(programFolder);
    SystemClock clock;
    LinuxProcessControl processes(clock);
    startCompanion(processes, programFolder);

    WidgetPrompter prompter;
    ftp::CurlFtpService ftp;
    ProcessAlertLauncher alerts;
    SystemTray tray;
    try {
        ensureBalanceDatabase(BalancePaths(programFolder));
    } catch (const std::exception&) {
        // The first collection makes it again and reports what fails.
    }
    BalanceProgram program(programFolder, {clock, prompter, ftp, alerts});
    frmMain main(program, tray);
    frmMessages messages(program);
    main.setMessageWindow(&messages);
    main.onExit = [&] { ExitProgram(processes); };
    // With the main window hidden in the tray, closing the messages window would otherwise end the
    // loop.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    main.show();
    program.LoadSettings();
    QApplication::restoreOverrideCursor();
    return app.exec();
}

} // namespace cafe::balance
