/*
 * Gives the page layout for a report and paints one in a single call, through a temporary
 * ReportLayout that is measured whole before its first page is painted.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/ReportLayout.h"

#include <QPageSize>
#include <QPagedPaintDevice>

namespace cafe::report {

QPageLayout ReportPainter::pageLayout(const ReportDocument& document)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

int ReportPainter::paint(const ReportDocument& document, QPagedPaintDevice& device)
{
    return ReportLayout(document, device).paint(device);
}

} // namespace cafe::report
