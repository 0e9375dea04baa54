/*
 * Fills the list box of frmReportingPackages, with the list model as the place where its lines are
 * kept. The filler reads the present lines back, adds the third field of each record, writes the
 * whole set again and shows the window modal.
 */
#include "admin/lists/ReportingPackagesFiller.h"

#include "admin/core/ListWindow.h"
#include "admin/lists/WorkstationGrid.h"

#include <memory>

namespace cafe::admin {

namespace {

const QString packagesForm = QStringLiteral("frmReportingPackages");

} // namespace

void setReportingPackageLines(ListWindow& window, const QStringList& lines)
{
    ListModel& list = window.list();
    if (list.columns().isEmpty())
        list.setColumns({{QString(), designGridWidthTwips}});
    // The source function shares ownership of this copy, so cells can still be read after the
    // caller's list is gone.
    auto shown = std::make_shared<const QStringList>(lines);
    list.setSource([shown](int row, int) { return Cell{shown->value(row)}; });
    list.setWrittenRows(int(shown->size()));
}

QStringList reportingPackageLines(const ListWindow& window)
{
    QStringList lines;
    for (int row = 0; row < window.list().writtenRows(); ++row)
        lines << window.list().cell(row, 0).text;
    return lines;
}

FillOutcome fillReportingPackages(const QStringList& packages, RenderServices& services)
{
    ListWindow& window = services.windows.window(packagesForm);
    if (window.caption().isEmpty())
        window.setCaption(QStringLiteral("External Reporting Packages"));
    // The list is not cleared: the window starts empty because it is unloaded when it closes.
    QStringList lines = reportingPackageLines(window);
    for (const QString& record : packages) {
        const QStringList f = gridRecordFields(record, 3);
        // The lines gathered before a short record are written back to the list, then the error is
        // told and the later records are not read.
        if (f.size() < 3) {
            setReportingPackageLines(window, lines);
            services.prompter.tell(renderErrorText(), programTitle(), Icon::Critical);
            return FillOutcome::Failed;
        }
        lines << f.at(2);
    }
    setReportingPackageLines(window, lines);
    window.showModal();
    return packages.isEmpty() ? FillOutcome::Empty : FillOutcome::Filled;
}

} // namespace cafe::admin
