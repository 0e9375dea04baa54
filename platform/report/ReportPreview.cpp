#include "platform/report/ReportPreview.h"

#include "common/ReleaseElsewhere.h"
#include "platform/keptwindow/KeptWindow.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPainter.h"
#include "ui_ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QToolBar>

namespace cafe::report {

namespace {

// The resolution the PDF is written at, so that the preview's layout serves the PDF and the printer alike.
constexpr int kResolution = 300;
// Lines measured at once, and again at each turn of the event loop until the layout is whole: a report of a few
// pages opens laid out; measuring a long one's first 2,000 rows at once held the window 15-35 ms.
constexpr int kLinesPerTurn = 250;

} // namespace

ReportPreview::ReportPreview(ReportDocument document, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportPreview>()), m_document(std::move(document))
{
    m_ui->setupUi(this);
    setObjectName(m_document.name);
    setWindowTitle(m_document.title);
    m_printer.setResolution(kResolution);
    m_printer.setPageLayout(ReportPainter::pageLayout(m_document));
    m_printer.setDocName(m_document.title);
    m_layout = std::make_unique<ReportLayout>(m_document, m_printer, ReportLayout::Steps::Later);
    m_pages = new ReportPageView(*m_layout, m_printer.pageLayout(), m_printer.resolution(), this);
    delete m_ui->layoutMain->replaceWidget(m_ui->pages, m_pages);
    delete m_ui->pages;
    m_ui->pages = nullptr;

    for (QAction* action : m_ui->toolBar->actions()) {
        action->setText(QCoreApplication::translate("QPrintPreviewDialog", action->text().toUtf8().constData()));
        // Tab reaches the toolbar's buttons too, for a command whose key the staff do not know.
        if (QWidget* button = m_ui->toolBar->widgetForAction(action); button && !action->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
    }
    // The staff print (or save the PDF) and turn the pages by keys as in any viewer.
    connect(m_ui->actionPrint, &QAction::triggered, this, &ReportPreview::print);
    connect(m_ui->actionFirstPage, &QAction::triggered, this, [this] { m_pages->setCurrentPage(1); });
    connect(m_ui->actionPreviousPage, &QAction::triggered, this,
            [this] { m_pages->setCurrentPage(m_pages->currentPage() - 1); });
    connect(m_ui->actionNextPage, &QAction::triggered, this,
            [this] { m_pages->setCurrentPage(m_pages->currentPage() + 1); });
    connect(m_ui->actionLastPage, &QAction::triggered, this, [this] { m_pages->setCurrentPage(m_pages->pageCount()); });
    connect(m_ui->actionFitWidth, &QAction::triggered, m_pages, &ReportPageView::fitToWidth);
    connect(m_ui->actionFitPage, &QAction::triggered, m_pages, &ReportPageView::fitToPage);
    connect(m_ui->actionZoomIn, &QAction::triggered, m_pages, &ReportPageView::zoomIn);
    connect(m_ui->actionZoomOut, &QAction::triggered, m_pages, &ReportPageView::zoomOut);
    connect(m_pages, &ReportPageView::currentPageChanged, this, &ReportPreview::showPage);
    layOutSome();
    m_pages->setFocus();
}

void ReportPreview::layOutSome()
{
    if (!m_layout->step(kLinesPerTurn)) {
        QMetaObject::invokeMethod(this, &ReportPreview::layOutSome, Qt::QueuedConnection);
        return;
    }
    m_pages->placePages();
    showPage(m_pages->currentPage());
}

ReportPreview::~ReportPreview()
{
    releaseElsewhere(std::move(m_document));
}

void ReportPreview::showPage(int page)
{
    m_ui->pageNumber->setText(QStringLiteral(" %1 / %2 ").arg(page).arg(m_pages->pageCount()));
}

void ReportPreview::done(int result)
{
    if (m_endsHidden)
        endKeepingWindow(*this, result);
    else
        QDialog::done(result);
}

void ReportPreview::print()
{
    // One ended hidden stays the preview's child until the next print or the preview's keeper lets both go.
    delete m_printDialog.data();
    // Keys typed right behind its OK or Esc came to its window and go on from there.
    auto* dialog = new KeptDialog<QPrintDialog>(m_endsHidden, &m_printer, this);
    m_printDialog = dialog;
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!m_endsHidden)
        delete dialog;
    if (!accepted)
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
    auto preview = std::make_unique<ReportPreview>(document, parent);
    preview->setEndsHidden(bool(m_keepClosed));
    preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    preview->exec();
    if (m_keepClosed && preview->isHidden())
        m_keepClosed(*preview.release());
}

} // namespace cafe::report
