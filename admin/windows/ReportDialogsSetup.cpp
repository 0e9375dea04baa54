/*
 * Connects the report dialogs and the report programs' list to the counter, all in the
 * constructor. The shared services are collected once and copied into the factories, which run
 * only when a dialog is requested. The call report has one opening function, used both by the
 * command dispatch and by the counter's dialog shower. The programs' list gets its behaviour when
 * its window is loaded, so this object has to exist before that.
 */
#include "admin/windows/ReportDialogsSetup.h"

#include "admin/core/AdminSettings.h"
#include "admin/core/ListWindow.h"
#include "admin/core/modGeneral.h"
#include "admin/reports/ReportingPackages.h"
#include "admin/windows/CounterMain.h"
#include "admin/windows/CounterOperations.h"
#include "admin/windows/FormDialog.h"
#include "admin/windows/frmIpCallReport.h"
#include "admin/windows/frmMain.h"
#include "admin/windows/frmReportingDate.h"
#include "platform/process/LinuxProcessControl.h"

namespace cafe::admin {

// The member order matters: m_own is declared before m_processes, so it is already built when its
// pointer is taken.
ReportDialogsSetup::ReportDialogsSetup(CounterMain& counter, CounterOperations& operations, Prompter& prompter,
                                       QObject* parent)
    : QObject(parent), m_own(std::make_unique<LinuxProcessControl>(counter.clock())), m_processes(m_own.get())
{
    QWidget* main = &counter.window();
    ProgramDialogs& dialogs = operations.dialogs();
    MainWindow& mainWindow = counter.presenter();
    const DialogPresenter::Services services{prompter, mainWindow, &dialogs};
    const std::function<void(bool)> hourglass = counter.general().services().hourglass;
    const reports::ReportDialog::ReportServices reportServices{counter.clock(), hourglass, counter.reports()};

    registerFormDialog<frmReportingDate, reports::ReportingDate>(dialogs, QStringLiteral("frmReportingDate"), main,
        [services, reportServices, &mainWindow] {
            return std::make_unique<reports::ReportingDate>(services, reportServices, [&mainWindow](bool on) {
                mainWindow.setCafeLoadTimerEnabled(on);
                mainWindow.setOrderTimerEnabled(on);
            });
        });

    const QString callReport = QStringLiteral("frmIpCallReport");
    registerFormDialog<frmIpCallReport, reports::IpCallReport>(dialogs, callReport, main,
        [services, reportServices] { return std::make_unique<reports::IpCallReport>(services, reportServices); });
    // Each opening starts as designed.
    const auto showCallReport = [&dialogs, callReport] {
        // Unloading first makes the factory run again instead of returning an instance with
        // earlier entries.
        dialogs.unload(callReport);
        dialogs.dialog(callReport).show(true);
        dialogs.unload(callReport);
    };
    operations.dispatch().setHook(QStringLiteral("showIpCallReport"), showCallReport);
    counter.setDialogShower(callReport, showCallReport);

    connect(&counter.windows(), &ListWindows::loaded, this, [this, &prompter, hourglass](ListWindow* window) {
        if (window->formName() != QLatin1String("frmReportingPackages"))
            return;
        // m_processes is read when the window loads, so a control set through setProcessControl()
        // applies to windows loaded after it. The folders are passed as a function and read from
        // the settings at each call.
        new reports::ReportingPackages(*window, {prompter, *m_processes, hourglass,
                                                    [] { return AdminSettings::readReportProgramFolders(); }});
    });
}

// Defined here because the header only forward-declares ProcessControl, and the unique_ptr needs
// the full type to delete it.
ReportDialogsSetup::~ReportDialogsSetup() = default;

} // namespace cafe::admin
