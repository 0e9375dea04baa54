#pragma once

#include "platform/report/ReportDocument.h"

#include <QPageLayout>

class QPagedPaintDevice;

namespace cafe::report {

// Paints a report page by page on a paged device (a printer, a preview's printer, a PDF writer): title and
// subtitles and the section's column headings on every page, "Seite n von m" at the foot.
class ReportPainter {
public:
    // A4 with the report's orientation and 12 mm margins.
    static QPageLayout pageLayout(const ReportDocument& document);
    // The number of pages painted; 0 when the device cannot be painted on.
    static int paint(const ReportDocument& document, QPagedPaintDevice& device);
};

} // namespace cafe::report
