/*
 * Edits, starts and saves a list of report programs whose lines live in the list window, not in
 * this object. Each command reads the lines afresh, and adding or deleting writes the whole
 * changed list back. Nothing reaches the database until cmdOK_Click, which hands over all lines at
 * once.
 */
#include "admin/reports/ReportingPackages.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ListWindow.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/lists/ReportingPackagesFiller.h"
#include "admin/reports/ReportProgramSearch.h"
#include "common/Prompter.h"
#include "platform/DataAccessInterface.h"
#include "platform/ObjectFactory.h"
#include "platform/process/ProcessControl.h"

#include <QScopeGuard>

namespace cafe::admin::reports {

ReportingPackages::ReportingPackages(ListWindow& window, Services services)
    : QObject(&window), m_window(&window), m_s(std::move(services))
{
    // The name is the key by which of() finds this object among the window's children, so both
    // texts must stay equal.
    setObjectName(QStringLiteral("ReportingPackages"));
}

ReportingPackages* ReportingPackages::of(ListWindow* window)
{
    return window ? window->findChild<ReportingPackages*>(QStringLiteral("ReportingPackages"),
                                                          Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QStringList ReportingPackages::lines() const
{
    return m_window ? reportingPackageLines(*m_window) : QStringList();
}

int ReportingPackages::selectedRow() const
{
    // Without a window the row is -1, which the callers' range test rejects before they use
    // m_window.
    if (!m_window)
        return -1;
    const QList<int> rows = m_window->list().selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void ReportingPackages::cmdAdd_Click()
{
    const QStringList folders = m_s.folders ? m_s.folders() : QStringList();
    const auto chosen =
        m_s.prompter.askOpenFile(QString(), fileFilter(), folders.isEmpty() ? QString() : folders.first());
    if (!chosen || !m_window)
        return;
    // Only the part after the last slash is kept: "reports/daily.exe" becomes "daily.exe". The
    // folder is searched for again at each run.
    setReportingPackageLines(*m_window, lines() << chosen->section(QLatin1Char('/'), -1));
}

void ReportingPackages::CmdDelete_Click()
{
    const int row = selectedRow();
    QStringList kept = lines();
    // The row must also fit the lines just read: with three lines, row 3 is refused.
    if (row < 0 || row >= kept.size())
        return;
    kept.removeAt(row);
    setReportingPackageLines(*m_window, kept);
}

void ReportingPackages::cmdRun_Click()
{
    const int row = selectedRow();
    const QStringList all = lines();
    if (row < 0 || row >= all.size())
        return;
    if (m_s.hourglass)
        m_s.hourglass(true);
    // Resets the pointer on every way out, including an exception from the search or the start.
    const auto normal = qScopeGuard([this] {
        if (m_s.hourglass)
            m_s.hourglass(false);
    });
    const ReportProgramSearch::Found found =
        ReportProgramSearch::find(m_s.folders ? m_s.folders() : QStringList(), all.at(row));
    // A program not found, or not starting, is passed over without a word.
    if (found.isFound())
        m_s.processes.start(found.program, {}, nullptr, found.folder);
}

bool ReportingPackages::cmdOK_Click()
{
    try {
        // Read before the background call, so that the call itself works on a list and does not
        // touch the window.
        const QStringList packages = lines();
        BackgroundCall::run([&] {
            ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
                ->createReportingPackagesAs(ModGlobal::getLoggedInSecurityLevel(), ModGlobal::getDataBasePath(), packages);
        });
        return true;
    } catch (const std::exception&) {
        // The lines are not changed here, so the user can try again.
        m_s.prompter.tell(saveFailureText(), QStringLiteral("Zorvane"), Icon::Critical);
        return false;
    }
}

} // namespace cafe::admin::reports
