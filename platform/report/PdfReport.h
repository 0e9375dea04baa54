#pragma once

#include "platform/report/ReportDocument.h"

#include <QString>

namespace cafe::report {

// Writes the report as a PDF file; throws ReportError when the file cannot be written.
void writeReportPdf(const ReportDocument& document, const QString& path);

} // namespace cafe::report
