#include "platform/report/ReportPreview.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPainter.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QToolBar>
#include <QVBoxLayout>

namespace cafe::report {

namespace {

// The resolution the PDF is written at, so that the preview's layout serves the PDF and the printer alike.
constexpr int kResolution = 300;

// The buttons carry the texts of Qt's own print preview, which Qt's catalogues translate.
QString previewText(const char* text)
{
    return QCoreApplication::translate("QPrintPreviewDialog", text);
}

} // namespace

ReportPreview::ReportPreview(ReportDocument document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document))
{
    setObjectName(m_document.name);
    setWindowTitle(m_document.title);
    setSizeGripEnabled(true);
    m_printer.setResolution(kResolution);
    m_printer.setPageLayout(ReportPainter::pageLayout(m_document));
    m_printer.setDocName(m_document.title);
    m_layout = std::make_unique<ReportLayout>(m_document, m_printer);
    m_pages = new ReportPageView(*m_layout, m_printer.pageLayout(), m_printer.resolution(), this);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const char* text, const QKeySequence& keys, auto slot) {
        QAction* action = bar->addAction(previewText(text));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The staff print (or save the PDF) and turn the pages by keys as in any viewer.
    add("Print", QKeySequence(QKeySequence::Print), [this] { print(); });
    bar->addSeparator();
    add("First page", QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { m_pages->setCurrentPage(1); });
    add("Previous page", QKeySequence(Qt::Key_PageUp), [this] { m_pages->setCurrentPage(m_pages->currentPage() - 1); });
    m_pageNumber = new QLabel(bar);
    m_pageNumber->setObjectName(QStringLiteral("pageNumber"));
    bar->addWidget(m_pageNumber);
    add("Next page", QKeySequence(Qt::Key_PageDown), [this] { m_pages->setCurrentPage(m_pages->currentPage() + 1); });
    add("Last page", QKeySequence(Qt::CTRL | Qt::Key_End), [this] { m_pages->setCurrentPage(m_pages->pageCount()); });
    bar->addSeparator();
    add("Fit width", QKeySequence(), [this] { m_pages->fitToWidth(); });
    add("Fit page", QKeySequence(), [this] { m_pages->fitToPage(); });
    add("Zoom in", QKeySequence(QKeySequence::ZoomIn), [this] { m_pages->zoomIn(); });
    add("Zoom out", QKeySequence(QKeySequence::ZoomOut), [this] { m_pages->zoomOut(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);
    connect(m_pages, &ReportPageView::currentPageChanged, this, &ReportPreview::showPage);
    showPage(1);
    resize(900, 1000);
    m_pages->setFocus();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int page)
{
    m_pageNumber->setText(QStringLiteral(" %1 / %2 ").arg(page).arg(m_pages->pageCount()));
}

void ReportPreview::print()
{
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Paper or resolution changed in the dialog need a layout of their own.
    if (m_layout->fits(m_printer))
        m_layout->paint(m_printer);
    else
        ReportPainter::paint(m_document, m_printer);
    accept();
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
