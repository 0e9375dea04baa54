#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QPrinter>

namespace cafe::report {

ReportPreview::ReportPreview(ReportDocument document, QWidget* parent)
    : QPrintPreviewDialog(parent), m_document(std::move(document))
{
    setObjectName(m_document.name);
    setWindowTitle(m_document.title);
    printer()->setPageLayout(ReportPainter::pageLayout(m_document));
    printer()->setDocName(m_document.title);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { ReportPainter::paint(m_document, *printer); });
}

PreviewReportViewer::PreviewReportViewer(std::function<QWidget*()> mainWindow)
    : m_mainWindow(std::move(mainWindow))
{
}

void PreviewReportViewer::show(const ReportDocument& document)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && m_mainWindow)
        parent = m_mainWindow();
    ReportPreview preview(document, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

} // namespace cafe::report
