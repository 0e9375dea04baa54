#pragma once

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportViewer.h"

#include <QPrintPreviewDialog>

#include <functional>

namespace cafe::report {

// The print preview of one report. Its own print button leads to the print dialog: any printer, or a PDF file.
class ReportPreview final : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportDocument document, QWidget* parent = nullptr);

private:
    ReportDocument m_document;
};

// Shows each report in a maximised preview and returns when it is closed. The preview belongs to the modal dialog
// that is open (a report dialog), else to the main window, so that it takes input above that dialog.
class PreviewReportViewer final : public ReportViewer {
public:
    explicit PreviewReportViewer(std::function<QWidget*()> mainWindow);
    void show(const ReportDocument& document) override;

private:
    std::function<QWidget*()> m_mainWindow;
};

} // namespace cafe::report
