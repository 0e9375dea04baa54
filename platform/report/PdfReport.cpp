/*
 * Sets up a PDF writer from the document, lets the painter fill it, and turns a result of no pages
 * into an exception.
 */
#include "platform/report/PdfReport.h"

#include "platform/report/ReportPainter.h"
#include "platform/report/ReportViewer.h"

#include <QPdfWriter>

namespace cafe::report {

void writeReportPdf(const ReportDocument& document, const QString& path)
{
    int pages = 0;
    {
        // The block destroys the writer before the page count is judged.
        QPdfWriter writer(path);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Zorvane"));
        writer.setResolution(300);
        writer.setPageLayout(ReportPainter::pageLayout(document));
        pages = ReportPainter::paint(document, writer);
    }
    if (pages == 0)
        throw ReportError("Cannot write the report to " + path.toStdString());
}

} // namespace cafe::report
