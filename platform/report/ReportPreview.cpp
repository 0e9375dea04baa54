#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPrinter>

namespace cafe::report {

namespace {

// Qt's preview has its print and page buttons on a toolbar only, which the keyboard does not reach; the staff
// print (or save the PDF) and turn the pages by keys as in any viewer. The buttons are known by Qt's own texts.
void giveButtonsKeys(QPrintPreviewDialog& preview)
{
    const struct {
        const char* text;
        QKeySequence keys;
    } buttons[] = {
        {"Print", QKeySequence(QKeySequence::Print)},
        {"Next page", QKeySequence(Qt::Key_PageDown)},
        {"Previous page", QKeySequence(Qt::Key_PageUp)},
    };
    for (QAction* action : preview.findChildren<QAction*>())
        for (const auto& button : buttons)
            if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", button.text))
                action->setShortcut(button.keys);
}

} // namespace

ReportPreview::ReportPreview(ReportDocument document, QWidget* parent)
    : QPrintPreviewDialog(parent), m_document(std::move(document))
{
    setObjectName(m_document.name);
    setWindowTitle(m_document.title);
    printer()->setPageLayout(ReportPainter::pageLayout(m_document));
    printer()->setDocName(m_document.title);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { ReportPainter::paint(m_document, *printer); });
    giveButtonsKeys(*this);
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
