/*
 * Turns typed limits into report dates and runs a report with the mouse pointer switched around
 * it. A dialog calls limits() first and goes on to runReport() only when it gets a result.
 */
#include "admin/reports/ReportDialog.h"

#include "admin/core/ReportDateText.h"
#include "admin/core/ReportOperations.h"
#include "common/Clock.h"
#include "common/Regional.h"

#include <QScopeGuard>

#include <utility>

namespace cafe::admin::reports {

ReportDialog::ReportDialog(QString formName, QString caption, Services services, ReportServices reportServices,
                           QObject* parent)
    : DialogPresenter(std::move(formName), std::move(caption), services, parent),
      m_reportServices(std::move(reportServices))
{
}

void ReportDialog::writeNow(const QString& box)
{
    setField(box, Regional::dateAndTimeText(m_reportServices.clock.now()));
}

std::optional<ReportDialog::Limits> ReportDialog::limits(const LimitBox& startBox, const LimitBox& endBox)
{
    Limits typed;
    // The start box is tested first and the first bad box ends the loop, so with two bad dates
    // only the start is reported.
    for (const auto& [box, limit] : {std::pair{&startBox, &typed.start}, std::pair{&endBox, &typed.end}}) {
        *limit = ReportDateText::fromTyped(text(box->control));
        if (limit->isEmpty()) {
            tell(box->label + QStringLiteral(": ") + dateFormatText(), Icon::Critical);
            setFocusTo(box->control);
            return std::nullopt;
        }
    }
    return typed;
}

void ReportDialog::runReport(const std::function<void(ReportOperations&)>& report)
{
    ReportOperations* reports = m_reportServices.reports;
    if (!reports)
        return;
    const auto& hourglass = m_reportServices.hourglass;
    if (hourglass)
        hourglass(true);
    // The guard puts the pointer back whenever the function is left, also when the report throws.
    const auto normal = qScopeGuard([&hourglass] {
        if (hourglass)
            hourglass(false);
    });
    report(*reports);
}

} // namespace cafe::admin::reports
