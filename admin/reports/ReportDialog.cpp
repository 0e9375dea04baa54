#include "admin/reports/ReportDialog.h"

#include "admin/core/ReportDateText.h"
#include "admin/core/ReportOperations.h"
#include "common/Clock.h"
#include "common/Regional.h"

#include <QScopeGuard>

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

std::optional<ReportDialog::Limits> ReportDialog::limits(const QString& startBox, const QString& endBox) const
{
    Limits typed{ReportDateText::fromTyped(text(startBox)), ReportDateText::fromTyped(text(endBox))};
    if (typed.start.isEmpty() || typed.end.isEmpty()) {
        tell(dateFormatText(), Icon::Critical);
        return std::nullopt;
    }
    return typed;
}

void ReportDialog::runReport(const std::function<void(ReportOperations&)>& report)
{
    ReportOperations* reports = ReportOperations::installed();
    if (!reports)
        return;
    const auto& hourglass = m_reportServices.hourglass;
    if (hourglass)
        hourglass(true);
    const auto normal = qScopeGuard([&hourglass] {
        if (hourglass)
            hourglass(false);
    });
    report(*reports);
}

} // namespace cafe::admin::reports
