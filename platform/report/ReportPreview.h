#pragma once

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportViewer.h"

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

namespace Ui {
class ReportPreview;
}

namespace cafe::report {

class ReportLayout;
class ReportPageView;

// The print preview of one report: laid out once, each page painted when it is first shown. Its print button leads
// to the print dialog (any printer, or a PDF file) and prints from the same layout.
class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportDocument document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The printer the print dialog sets up and the pages go to.
    QPrinter* printer() { return &m_printer; }

private:
    void print();
    void showPage(int page);

    std::unique_ptr<Ui::ReportPreview> m_ui;
    ReportDocument m_document;
    QPrinter m_printer;
    std::unique_ptr<ReportLayout> m_layout;
    ReportPageView* m_pages = nullptr;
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
