/*
 * Shows a laid-out report as sheets stacked in a graphics scene whose unit is one device pixel.
 * Once the layout is whole, placePages adds an item per page, which paints from the shared layout
 * when exposed. Zooming and fitting change the view's transform, then turn back to the page that
 * was current. That page is set by setCurrentPage or, on scrolling, by followScroll; m_turning
 * keeps the second out while the first scrolls.
 */
#include "platform/report/ReportPageView.h"

#include "platform/report/ReportLayout.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace cafe::report {

namespace {

// One sheet: white paper with the page painted within its margins.
class PageItem final : public QGraphicsItem {
public:
    PageItem(ReportLayout& layout, int index, const QRectF& paper, const QRectF& printable)
        : m_layout(layout), m_index(index), m_paper(paper), m_printable(printable)
    {
        // The exposed part, so that a page that shows only in part costs only that part.
        setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    }
    QRectF boundingRect() const override { return m_paper; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        painter->fillRect(m_paper, Qt::white);
        painter->setPen(QPen(Qt::darkGray, 0));
        painter->drawRect(m_paper);
        painter->save();
        painter->setClipRect(m_paper);
        painter->translate(m_printable.topLeft());
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setPen(Qt::black);
        // exposedRect counts from the paper's corner, paintPage from the printable area's, so the
        // rectangle is shifted against the painter's translation.
        m_layout.paintPage(m_index, *painter, option->exposedRect.translated(-m_printable.topLeft()));
        painter->restore();
    }

private:
    ReportLayout& m_layout;
    int m_index;
    QRectF m_paper, m_printable;
};

constexpr double kZoomStep = 1.25;

} // namespace

ReportPageView::ReportPageView(ReportLayout& layout, const QPageLayout& page, int resolution, QWidget* parent)
    : QGraphicsView(parent), m_layout(layout)
{
    const QRectF paper = page.fullRectPixels(resolution);
    m_printable = page.paintRectPixels(resolution);
    m_paper = paper.size();
    // A sheet of 2480 by 3508 gets a gap of 62, so page tops lie 3570 apart. placePages uses this,
    // so it is set first.
    m_step = m_paper.height() + m_paper.width() / 40;
    setScene(new QGraphicsScene(this));
    placePages();
    setBackgroundBrush(Qt::gray);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPageView::followScroll);
}

void ReportPageView::placePages()
{
    if (m_pages > 0 || !m_layout.whole())
        return;
    const double gap = m_paper.width() / 40;
    m_pages = m_layout.pageCount();
    for (int i = 0; i < m_pages; ++i) {
        auto* item = new PageItem(m_layout, i, QRectF(QPointF(0, 0), m_paper), m_printable);
        item->setPos(0, i * m_step);
        scene()->addItem(item);
    }
    // Ends one gap below the last sheet, as m_step already holds that gap.
    scene()->setSceneRect(-gap, -gap, m_paper.width() + 2 * gap, m_pages * m_step + gap);
    // A hidden view is fitted by showEvent instead.
    if (isVisible())
        fit();
}

int ReportPageView::pageCount() const
{
    return m_pages;
}

void ReportPageView::setCurrentPage(int page)
{
    page = std::clamp(page, 1, std::max(1, pageCount()));
    // centerOn moves the scroll bar, and followScroll would then take the page in the middle,
    // which can be another one when several sheets are in view.
    m_turning = true;
    const QPointF top = mapToScene(QPoint(0, 0));
    const QPointF bottom = mapToScene(viewport()->rect().bottomLeft());
    // Puts the view's top edge half a gap above the sheet, at y 3539 for page 2 with a step of
    // 3570 and a gap of 62; centerOn takes the middle, hence half the visible height.
    centerOn(m_paper.width() / 2, (page - 1) * m_step - (m_step - m_paper.height()) / 2 + (bottom.y() - top.y()) / 2);
    m_turning = false;
    if (page != m_current) {
        m_current = page;
        Q_EMIT currentPageChanged(page);
    }
}

void ReportPageView::followScroll()
{
    if (m_turning)
        return;
    const double middle = mapToScene(viewport()->rect().center()).y();
    // With a step of 3570, a middle at y 4000 gives page 2; the gap below a sheet counts as part
    // of it.
    const int page = std::clamp(int(middle / m_step) + 1, 1, std::max(1, pageCount()));
    if (page != m_current) {
        m_current = page;
        Q_EMIT currentPageChanged(page);
    }
}

void ReportPageView::scale(double factor)
{
    // Later resizes then keep this zoom, as fit() does nothing.
    m_fit = Fit::None;
    const int page = m_current;
    QGraphicsView::scale(factor, factor);
    setCurrentPage(page);
}

void ReportPageView::zoomIn()
{
    scale(kZoomStep);
}

void ReportPageView::zoomOut()
{
    scale(1 / kZoomStep);
}

void ReportPageView::fitToWidth()
{
    m_fit = Fit::Width;
    fit();
}

void ReportPageView::fitToPage()
{
    m_fit = Fit::Page;
    fit();
}

void ReportPageView::fit()
{
    if (m_fit == Fit::None)
        return;
    const QSizeF room = QSizeF(viewport()->size()) * 0.95;
    const double wide = room.width() / m_paper.width();
    const double factor = m_fit == Fit::Width ? wide : std::min(wide, room.height() / m_paper.height());
    if (factor <= 0)
        return;
    // Read first, because the new transform can move the scroll bar and let followScroll change
    // m_current.
    const int page = m_current;
    setTransform(QTransform::fromScale(factor, factor));
    setCurrentPage(page);
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fit();
}

void ReportPageView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    fit();
}

} // namespace cafe::report
